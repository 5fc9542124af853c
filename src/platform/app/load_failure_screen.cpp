/*
 * Builds, as compact JSON scene text, a small screen naming the scene that failed and its first
 * fault, and handles that screen's button. The free function needs no world: it shortens the
 * fault, wraps it into stacked text objects and joins them with a backdrop, a title and the
 * button. The component comes to life when that text is loaded, and its button call leads back to
 * the first scene.
 */
#include "platform/app/load_failure_screen.h"

#include <algorithm>
#include <array>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/ui/text.h"

namespace sb {

namespace {

constexpr size_t kShownFault = 240;  // bytes of the first fault shown; the log has it whole
constexpr size_t kLineBytes = 80;    // a line of it (a drawn line must fit the glyph atlas)

// `words` broken at spaces into lines of at most kLineBytes (a longer word is cut).
std::vector<std::string> lines(const std::string& words) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < words.size()) {
    size_t end = std::min(words.size(), at + kLineBytes);
    if (end < words.size()) {
      // The search starts at `end` itself, so a full 80-byte line followed by a space stays whole.
      // A space at `at` is refused because it would give an empty line and no progress; 100 bytes
      // without a space become 80 and 20.
      const size_t space = words.rfind(' ', end);
      if (space != std::string::npos && space > at) end = space;
    }
    out.push_back(words.substr(at, end - at));
    at = end;
    while (at < words.size() && words[at] == ' ') ++at;
  }
  return out;
}

nlohmann::json rect(std::array<float, 2> anchor, float y, std::array<float, 2> size,
                    bool stretch = false) {
  return {{"type", "UIRect"},      {"anchor", {anchor[0], anchor[1], 0}}, {"pivot", {0.5, 0.5, 0}},
          {"position", {0, y, 0}}, {"size", {size[0], size[1], 0}},       {"stretch", stretch}};
}

nlohmann::json text(const std::string& words, float fontSize, bool bold) {
  return {{"type", "Text"},
          {"text", words},
          {"fontSize", fontSize},
          {"color", {1, 1, 1}},
          {"bold", bold}};
}

}  // namespace

// With an empty build list the button does nothing.
void LoadFailureScreen::BackToMenu() {
  const auto& scenes = world().buildList();
  if (!scenes.empty()) world().loadScene(scenes.front());
}

// Empty `faults` give no fault lines, leaving the title and the button.
std::string loadFailureScene(const std::string& scene, const std::string& faults) {
  std::string first = faults.substr(0, faults.find('\n'));
  if (first.size() > kShownFault) first = first.substr(0, kShownFault) + "...";
  using nlohmann::json;
  const json shade = {{"name", "Shade"},
                      {"components",
                       {rect({0.5, 0.5}, 0, {0, 0}, true),
                        {{"type", "Image"}, {"color", {0.1, 0.05, 0.05}}, {"alpha", 1.0}}}}};
  const json title = {
      {"name", "Title"},
      {"id", "title"},
      {"components",
       {rect({0.5, 0.7}, 0, {1100, 70}), text("\"" + scene + "\" could not be loaded", 44, true)}}};
  json children = {shade, title};
  float y = 0;
  for (const std::string& line : lines(first)) {
    children.push_back({{"name", "Fault"},
                        {"components", {rect({0.5, 0.58}, y, {1200, 32}), text(line, 22, false)}}});
    // The step equals the height of a line's rect, so lines stack downwards without overlap: 0,
    // -32, -64.
    y -= 32;
  }
  const json label = {
      {"name", "Label"},
      {"components", {rect({0.5, 0.5}, 0, {0, 0}, true), text("MAIN MENU", 32, true)}}};
  // The click finds its target through the id "screen" on the root object and the type name there;
  // "BackToMenu" must match the operation registered in describe().
  const json button = {
      {"name", "BackToMenu"},
      {"components",
       {rect({0.5, 0.35}, 0, {320, 80}),
        {{"type", "Image"}, {"color", {0.18, 0.4, 0.66}}, {"alpha", 1.0}, {"cornerRadius", 18}},
        {{"type", "Button"},
         {"onClick",
          {{{"target", {{"ref", "screen"}, {"component", LoadFailureScreen::kTypeName}}},
            {"call", "BackToMenu"}}}}}}},
      {"children", {label}}};
  children.push_back(button);
  const json screen = {{"name", "LoadFailureScreen"},
                       {"id", "screen"},
                       {"components",
                        {{{"type", "Canvas"}, {"sortOrder", 0}},
                         {{"type", LoadFailureScreen::kTypeName},
                          {"title", {{"ref", "title"}, {"component", "Text"}}}}}},
                       {"children", children}};
  // Cutting by bytes can split a UTF-8 character, and file names or faults may hold invalid bytes.
  // The default handler would throw on these; `replace` writes a substitute character instead.
  return json{{"objects", {screen}}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

void LoadFailureScreen::describe(TypeBuilder<LoadFailureScreen>& t) {
  t.field("title", &LoadFailureScreen::title);
  t.op("BackToMenu", &LoadFailureScreen::BackToMenu);
}

}  // namespace sb
