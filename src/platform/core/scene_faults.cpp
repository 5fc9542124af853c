/*
 * Spells out a parse position as a path and puts it into a fault line; both add overloads and
 * expected end in addLine, which appends to the caller's vector.
 */
#include "platform/core/scene_faults.h"

namespace sb::scene {

// Recurses to the outermost ancestor first: member "objects", element 3, member "speed" gives
// "objects[3].speed". An index wins over a key.
std::string Where::str() const {
  std::string out = parent ? parent->str() : std::string();
  if (index >= 0) return out + "[" + std::to_string(index) + "]";
  if (key.empty()) return out;
  return out.empty() ? std::string(key) : out + "." + std::string(key);
}

void SceneFaults::add(const std::string& file, const Where& where, const std::string& message) {
  const std::string path = where.str();
  // An empty path also drops its ": ", leaving "FILE: message".
  addLine(file + ": " + (path.empty() ? "" : path + ": ") + message);
}

void SceneFaults::add(const std::string& file, const std::string& place,
                      const std::string& message) {
  addLine(file + ": " + place + ": " + message);
}

void SceneFaults::addLine(std::string line) {
  lines_.push_back(std::move(line));
}

bool SceneFaults::expected(const char* what, JsonValue j, const std::string& file,
                           const Where& path) {
  add(file, path, std::string("expected ") + what + ", got " + j.typeName());
  return false;
}

}  // namespace sb::scene
