#pragma once
// A world with the UI types, the game's ads components, stand-in menu controllers (types named
// like the real ones, each with a `totalEarning` label) and a ServicesModule whose save folder
// is a fresh temporary directory.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/world.h"
#include "platform/services/services_module.h"
#include "platform/store/memory_store.h"

namespace game::test {

class AdsWorld {
 public:
  // `remoteAddress`: the remote configuration ("" = a file that answers nothing for the switch).
  // `assetsDir`: "" = the game's assets folder.
  explicit AdsWorld(const std::string& remoteAddress = "", const std::string& assetsDir = "");
  ~AdsWorld();

  sb::World& world() { return *world_; }
  sb::ServicesModule& services() { return *services_; }
  sb::MemoryStore& store() { return store_; }
  const std::filesystem::path& dir() const { return dir_; }

  // Loads fixture JSON as the scene `name` (its build index follows); fails the test on faults.
  void load(const std::string& json, const std::string& name);
  // Runs `seconds` of 1/60 s frames.
  void run(double seconds);
  // Runs frames (sleeping a little between them, for worker threads) until `done` or a generous
  // bound that only keeps a broken build from hanging; returns done().
  template <class F>
  bool runUntil(F done);
  // Log lines equal to `line` since the last mark.
  size_t logged(const std::string& line) { return world_->log().countSinceMark(line); }

 private:
  bool stepAndCheck(const std::function<bool()>& done);

  std::filesystem::path dir_;
  sb::MemoryStore store_;
  std::unique_ptr<sb::World> world_;
  sb::ServicesModule* services_ = nullptr;
};

template <class F>
bool AdsWorld::runUntil(F done) {
  return stepAndCheck(std::function<bool()>(done));
}

// The main-menu holder of the ad services, as the prefab builds it, with manager fields.
std::string adServicesObject(const std::string& managerFields, const std::string& switchFields);

}  // namespace game::test
