#pragma once
// SceneFaults: the faults of one scene load, each one line "FILE: PATH: message", in the order
// the parse meets them. Internal to the loader (see scene_desc.h).

#include <string>
#include <vector>

#include "platform/core/json_tree.h"
#include "platform/core/scene_desc.h"

namespace sb::scene {

class SceneFaults {
 public:
  // Lines go to `out`, which must outlive this.
  explicit SceneFaults(std::vector<std::string>& out) : lines_(out) {}

  // A fault at a place in a file ("objects[3].speed"); an empty place names the whole file.
  void add(const std::string& file, const Where& where, const std::string& message);
  // A fault at a place given as text ("line 2, column 16").
  void add(const std::string& file, const std::string& place, const std::string& message);
  // A line already in the form "FILE: PATH: message" (a prefab parsed apart, a reference).
  void addLine(std::string line);
  // "expected WHAT, got TYPE"; returns false for the caller to pass on.
  bool expected(const char* what, JsonValue j, const std::string& file, const Where& path);

  bool any() const { return !lines_.empty(); }

 private:
  std::vector<std::string>& lines_;
};

}  // namespace sb::scene
