/*
 * Fills the result screen's labels once, at scene start, from values already in the store. The
 * stored outcome picks the failure or the completion path; any other outcome leaves the labels as
 * built. Both paths write through one helper, and only the completion path writes anything back to
 * the store.
 */
#include "menus/result_details.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/core/world.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"
#include "state/level_outcome.h"
#include "state/rules.h"
#include "state/stored_keys.h"

namespace game {

namespace {

// An unset label or an empty line changes nothing: the text the scene was built with stays.
void write(const sb::Ref<sb::Text>& label, std::string_view line) {
  if (sb::Text* t = label.get(); t && !line.empty()) t->text = std::string(line);
}

}  // namespace

void ResultDetails::start() {
  const std::string result = world().store().getString(stored::kGameOver);
  if (result == stored::kLevelFailed) showFailure();
  if (result == stored::kLevelComplete) showRun();
}

void ResultDetails::showFailure() {
  const std::string cause = world().store().getString(stored::kFailCause);
  sb::Texts& texts = sb::texts(world());
  // Cause and tip are looked up separately, so one can show without the other.
  if (const std::string_view key = outcome::causeKey(cause); !key.empty())
    write(causeText, texts.text(key));
  if (const std::string_view key = outcome::tipKey(cause); !key.empty())
    write(tipText, texts.format(key, {{"limit", std::to_string(rules::kSpeedZoneLimitKmh)}}));
}

void ResultDetails::showRun() {
  sb::Store& store = world().store();
  // Clamped before use, so the line and the best below see 1 to 3: a stored 0 counts as 1.
  const int32_t stars = std::clamp(store.getInt(stored::kLastStars), 1, 3);
  write(starsText, outcome::starsLine(stars));
  sb::Texts& texts = sb::texts(world());
  // Stored in whole tenths: 37 becomes 3.7, shown with one decimal.
  const double over = static_cast<double>(store.getInt(stored::kLastOverLimitTenths)) / 10.0;
  write(figuresText,
        texts.format("run_figures",
                     {{"stop", std::to_string(store.getInt(stored::kLastStopKmh))},
                      {"over", texts.decimal(over, 1)},
                      {"waited", std::to_string(store.getInt(stored::kLastCrossingsWaited))},
                      {"crossings", std::to_string(store.getInt(stored::kLastCrossings))}}));
  // The best of the level of the mode just played.
  const bool city = store.getInt(stored::kCityMode) == 1;
  // City wins when both mode flags are set; with neither, no best is shown or stored.
  const bool forest = !city && store.getInt(stored::kForestMode) == 1;
  if (!city && !forest) return;
  const int32_t level = store.getInt(city ? stored::kCityLevel : stored::kForestLevel);
  const std::string key = stored::bestStarsKey(city, level);
  // A stored 1 and a run of 2 store 2; a stored 3 stays 3 and nothing is written.
  const int32_t best = std::max(store.getInt(key), stars);
  if (best != store.getInt(key)) store.setInt(key, best);
  write(bestText, texts.format("best_on_this_level", {{"stars", outcome::starsLine(best)}}));
}

void ResultDetails::describe(sb::TypeBuilder<ResultDetails>& t) {
  t.field("causeText", &ResultDetails::causeText);
  t.field("tipText", &ResultDetails::tipText);
  t.field("starsText", &ResultDetails::starsText);
  t.field("figuresText", &ResultDetails::figuresText);
  t.field("bestText", &ResultDetails::bestText);
}

}  // namespace game
