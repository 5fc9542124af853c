// The game's ads scenario words, added to the engine's scenario runner:
//   remote ads true|false|absent|fail   how the remote configuration answers (before launch)
//   ads first on|off, ads second on|off  whether each stand-in network fills its loads
//   ad finish|skip|fail                  end the full-screen ad on screen
//   conditions: banner true|false, shown KIND N, event "NAME"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "game.h"
#include "platform/app/app.h"
#include "platform/script/scenario_runner.h"
#include "platform/services/ad_screen.h"
#include "platform/services/file_analytics.h"
#include "platform/services/house_ad_network.h"
#include "platform/services/house_video_network.h"
#include "platform/services/services_module.h"

namespace game {

namespace {

// Prefab nesting deeper than this is a loop in the content.
constexpr int kMaxPrefabDepth = 16;

// Turns a run without services into a scenario error, so the words below can use the reference
// without a null check.
sb::ServicesModule& services(sb::ScenarioRunner& r) {
  auto* m = r.world().module<sb::ServicesModule>();
  if (!m) throw sb::ScenarioError("this run has no ad or analytics services");
  return *m;
}

// Declared ahead because the two searches call each other: a file leads to its nodes, and a prefab
// node leads to another file.
std::optional<std::string> findSwitchKey(const nlohmann::json& node, const std::string& assets,
                                         int depth);

std::optional<std::string> findSwitchKeyInFile(const std::string& path, const std::string& assets,
                                               int depth) {
  // The scene file is depth 0, so prefabs are followed down to depth 16 and one at 17 counts as
  // holding no key. This ends the recursion when prefabs refer to each other in a loop.
  if (depth > kMaxPrefabDepth) return std::nullopt;
  std::ifstream in(path);
  if (!in) return std::nullopt;
  // With exceptions off, malformed JSON comes back as a discarded value and is treated like a file
  // that cannot be opened: no key there, and the search goes on elsewhere.
  const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded()) return std::nullopt;
  return findSwitchKey(doc, assets, depth);
}

// The key the content authors on the first AdsOnOff it holds (overrides before the prefab
// itself, as the loader applies them), following prefab references.
std::optional<std::string> findSwitchKey(const nlohmann::json& node, const std::string& assets,
                                         int depth) {
  if (node.is_object()) {
    const auto type = node.find("type");
    const auto key = node.find("adsOnOffString");
    // An AdsOnOff without a string key does not end the search; its members are still walked
    // below.
    if (type != node.end() && *type == "AdsOnOff" && key != node.end() && key->is_string())
      return key->get<std::string>();
    // The JSON library keeps object members sorted by name, so "overrides" is visited before
    // "prefab". That gives the precedence described above whatever the order in the file.
    for (const auto& [name, value] : node.items()) {
      // Only a step into another file raises the depth; nesting inside one document is finite and
      // passes it on unchanged.
      if (name == "prefab" && value.is_string()) {
        if (auto k =
                findSwitchKeyInFile(assets + "/" + value.get<std::string>(), assets, depth + 1))
          return k;
      } else if (auto k = findSwitchKey(value, assets, depth)) {
        return k;
      }
    }
  } else if (node.is_array()) {
    for (const auto& item : node)
      if (auto k = findSwitchKey(item, assets, depth)) return k;
  }
  return std::nullopt;
}

// `remote ads ANSWER`: points the remote configuration at a file written for the answer, or at
// an address that cannot be read.
void remoteAds(sb::ScenarioRunner& r, const sb::ScenarioArgs& a) {
  a.expectCount(2, "remote ads true|false|absent|fail");
  if (a.word(0) != "ads")
    throw sb::ScenarioError("expected remote ads ..., got remote " + a.word(0));
  const std::string& answer = a.word(1);
  if (answer != "true" && answer != "false" && answer != "absent" && answer != "fail")
    throw sb::ScenarioError("remote ads takes true, false, absent or fail, got " + answer);
  // A later change would come after the fetch and leave the scenario running on the earlier
  // answer.
  if (r.world().scenesLoaded() > 0)
    throw sb::ScenarioError("remote ads must come before launch (the switch fetches at launch)");
  sb::ServicesModule& s = services(r);
  const std::filesystem::path dir = s.saveDir();
  if (answer == "fail") {
    // No configuration is written for this answer; the address names a file in a subfolder that
    // this function does not create.
    s.setRemoteConfigAddress("file://" + (dir / "unreachable" / "remote.json").string());
    return;
  }
  nlohmann::json config = nlohmann::json::object();
  config["unrelated"] = true;  // a configuration that answers, just not for the switch
  // The key is looked up only when it will be written, so "absent" also works with content that
  // has no AdsOnOff.
  if (answer != "absent") {
    const std::string& assets = r.world().assetsDir();
    // Taking the key from the content keeps scenarios working when the authored name changes.
    const auto key = findSwitchKeyInFile(assets + "/scenes/MainMenu.json", assets, 0);
    if (!key) throw sb::ScenarioError("no AdsOnOff with an adsOnOffString in MainMenu");
    // Stores the result of the comparison as a JSON boolean: "true" gives true, and "false", the
    // only other answer that gets here, gives false.
    config[*key] = answer == "true";
  }
  const std::filesystem::path file = dir / "scenario-remote.json";
  // The unnamed stream closes at the end of this statement, so the text is written out before the
  // address is handed over.
  std::ofstream(file) << config.dump();
  s.setRemoteConfigAddress("file://" + file.string());
}

bool onOff(const sb::ScenarioArgs& a, size_t i) {
  if (a.word(i) == "on") return true;
  if (a.word(i) == "off") return false;
  throw sb::ScenarioError("expected on or off, got " + a.word(i));
}

void adsFill(sb::ScenarioRunner& r, const sb::ScenarioArgs& a) {
  a.expectCount(2, "ads first|second on|off");
  // Read before the network is chosen, so a bad on or off is the error reported even when the
  // network name is wrong too.
  const bool fills = onOff(a, 1);
  if (a.word(0) == "first") {
    services(r).houseAds().setFills(fills);
  } else if (a.word(0) == "second") {
    services(r).houseVideos().setFills(fills);
  } else {
    throw sb::ScenarioError("expected ads first or ads second, got ads " + a.word(0));
  }
}

void endAd(sb::ScenarioRunner& r, const sb::ScenarioArgs& a) {
  a.expectCount(1, "ad finish|skip|fail");
  // The owner is whichever network holds the screen, so the scenario need not say which one is
  // showing.
  sb::AdScreen* owner = services(r).fullScreenOwner();
  if (!owner) throw sb::ScenarioError("no ad is on screen");
  const std::string& how = a.word(0);
  // Each ending reports whether the ad accepted it. A refusal becomes an error below, so a
  // scenario cannot carry on as if the ad had closed.
  bool ended = false;
  if (how == "finish") {
    ended = owner->finish();
  } else if (how == "skip") {
    ended = owner->skip();
  } else if (how == "fail") {
    ended = owner->fail();
  } else {
    throw sb::ScenarioError("ad takes finish, skip or fail, got " + how);
  }
  if (!ended) throw sb::ScenarioError("the ad on screen cannot be ended by " + how + " now");
}

sb::ScenarioRunner::Eval bannerShown(sb::ScenarioRunner& r, const sb::ScenarioArgs& a) {
  a.expectCount(1, "banner true|false");
  const bool visible = services(r).bannerVisible();
  // The first value is the verdict and the second the actual state as text, the same pairing the
  // other conditions return.
  return {visible == a.boolean(0), visible ? "true" : "false"};
}

sb::ScenarioRunner::Eval shownCount(sb::ScenarioRunner& r, const sb::ScenarioArgs& a) {
  a.expectCount(2, "shown KIND N");
  const auto kind = sb::adKindFromName(a.word(0));
  if (!kind)
    throw sb::ScenarioError(
        "shown takes banner, rectangle, interstitial, rewarded, video or second-rewarded, got " +
        a.word(0));
  const int count = services(r).shown(*kind);
  // The count must match exactly: with three banners shown, "shown banner 2" does not hold and
  // gives "3" as the actual value.
  return {count == a.integer(1), std::to_string(count)};
}

sb::ScenarioRunner::Eval eventSent(sb::ScenarioRunner& r, const sb::ScenarioArgs& a) {
  a.expectCount(1, "event \"NAME\"");
  const std::string& name = a.string(0);
  // Gathers the names passed over, to explain a miss: after "Level: 1" and "Level: 2", asking for
  // "Level: 3" returns both, quoted and separated by a comma.
  std::string got;
  for (const sb::ProgressionEvent& e : services(r).fileAnalytics().recordedEvents()) {
    for (const std::string& n : e.names) {
      // Names are compared whole and with case, so "Level: 1" does not match "Level: 10".
      if (n == name) return {true, "\"" + name + "\""};
      got += (got.empty() ? "\"" : ", \"") + n + "\"";
    }
  }
  return {false, got.empty() ? "no event" : got};
}

}  // namespace

void addAdsWords(sb::ScenarioRunner& runner, sb::App& app) {
  (void)app;
  // The handlers copy this pointer and run after this function has returned, so the runner must
  // stay at the same address for as long as they can be called.
  sb::ScenarioRunner* r = &runner;
  runner.addCommand("remote", [r](const sb::ScenarioArgs& a) { remoteAds(*r, a); });
  runner.addCommand("ads", [r](const sb::ScenarioArgs& a) { adsFill(*r, a); });
  runner.addCommand("ad", [r](const sb::ScenarioArgs& a) { endAd(*r, a); });
  runner.addCondition("banner", [r](const sb::ScenarioArgs& a) { return bannerShown(*r, a); });
  runner.addCondition("shown", [r](const sb::ScenarioArgs& a) { return shownCount(*r, a); });
  runner.addCondition("event", [r](const sb::ScenarioArgs& a) { return eventSent(*r, a); });
}

}  // namespace game
