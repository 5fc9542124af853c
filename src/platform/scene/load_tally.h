#pragma once
// LoadTally: what one scene load may still spend of the scene-wide limits (objects, counting
// every prefab instance's, and bytes of files read), shared by the loading thread and the
// prefab read-ahead workers. Once either is spent the load stops where it is: no more objects,
// no more files, and the report is the limit alone (which worker got there first does not
// change it). Internal to the loader (see scene_desc.h).

#include <atomic>
#include <string>
#include <vector>

#include "platform/scene/scene_loader.h"

namespace sb::scene {

class LoadTally {
 public:
  // Counts one more object; false once the scene has more than SceneLimits::kObjects.
  bool takeObject() {
    if (objects_.fetch_add(1) + 1 <= SceneLimits::kObjects) return true;
    stopped_ = true;
    return false;
  }
  // Counts a file about to be read; false once the scene has read more than kSceneBytes.
  bool takeBytes(size_t n) {
    if (bytes_.fetch_add(n) + n <= SceneLimits::kSceneBytes) return true;
    stopped_ = true;
    return false;
  }
  bool stopped() const { return stopped_; }
  // The limits passed, each as "FILE: message".
  std::vector<std::string> faults(const std::string& file) const {
    std::vector<std::string> out;
    if (objects_ > SceneLimits::kObjects)
      out.push_back(
          file + ": more than " + std::to_string(SceneLimits::kObjects) +
          " objects, counting those of every prefab instance (the most a scene may have)");
    if (bytes_ > SceneLimits::kSceneBytes)
      out.push_back(file + ": more than " + std::to_string(SceneLimits::kSceneBytes >> 20) +
                    " MB of scene and prefab files read, a prefab counted at each instance (the "
                    "most a scene may read)");
    return out;
  }

 private:
  std::atomic<size_t> objects_{0};
  std::atomic<size_t> bytes_{0};
  std::atomic<bool> stopped_{false};
};

}  // namespace sb::scene
