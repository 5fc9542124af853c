#pragma once
// SceneFaults: the faults of one scene load, each one line "FILE: PATH: message", in the order
// the parse meets them; at most SceneLimits::kFaults lines, then "FILE: and N more faults".
// Names and values from a file reach a message only through printable() or quotedText(), so no file
// can break a line or drive the terminal. Internal to the loader (see scene_desc.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/json_tree.h"
#include "platform/scene/scene_desc.h"
#include "platform/scene/scene_loader.h"

namespace sb::scene {

// `text` as a message may show it: control characters, C1 controls and bytes that are not UTF-8
// escaped (\n, \t, \x1b), and past `limit` bytes cut, with "..." and the full length after.
std::string printable(std::string_view text, size_t limit = SceneLimits::kQuoted);
// The same cut to SceneLimits::kQuoted, in double quotes, with quotes and backslashes inside
// escaped: "name", or "nam..." (2000 bytes).
std::string quotedText(std::string_view text);

// The message for a file of `bytes`, over SceneLimits::kFileBytes.
std::string fileTooLarge(uintmax_t bytes);

class SceneFaults {
 public:
  // Lines go to `out`, which must outlive this.
  explicit SceneFaults(std::vector<std::string>& out) : lines_(out) {}

  // "FILE: PATH", or "FILE" when the place is the whole file; the file's name made printable.
  static std::string place(std::string_view file, const Where& where);
  // A fault at a place in a file ("objects[3].speed").
  void add(std::string_view file, const Where& where, const std::string& message);
  // A fault at a place given as text ("line 2, column 16").
  void add(std::string_view file, const std::string& place, const std::string& message);
  // A line already in the form "FILE: PATH: message" (a prefab parsed apart, a reference).
  void addLine(std::string line);
  // Faults that were counted but not kept elsewhere (a prefab parsed apart).
  void addUnshown(size_t count) { unshown_ += count; }
  // "expected WHAT, got TYPE"; returns false for the caller to pass on.
  bool expected(const char* what, JsonValue j, std::string_view file, const Where& path);

  bool any() const { return !lines_.empty(); }
  size_t unshown() const { return unshown_; }
  // Ends the report of `file`: "FILE: and N more faults" when some were not kept.
  void finish(std::string_view file);
  // Replaces the report by `lines` (a scene past a scene-wide limit reports that alone).
  void replaceWith(std::vector<std::string> lines);

 private:
  std::vector<std::string>& lines_;
  size_t unshown_ = 0;
};

}  // namespace sb::scene
