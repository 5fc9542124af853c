#pragma once
// PrefabReadAhead: parses a scene's prefab files on worker threads while the scene itself is
// being parsed.
//
// A scene may place many large prefabs: the driving scene read whole (as the content check reads
// it, every level with it) is ~4 MB of JSON in twenty level files. The scene's own prefab
// instances are found first and parsed on worker threads, largest file first; the scene parser
// then takes each one's result, in file order, when it reaches that instance, and appends it
// exactly where the serial parse would have put it, with the same faults in the same order.
// Instances the parser defers (placed inactive) are left to it. Prefabs inside prefabs are parsed
// by the worker that parses their parent. A worker holds a file's text and its compact tree (about
// five times the text), so one per core costs a few megabytes at most.
//
// With no workers (the browser build has no threads) nothing is read ahead: every prefab is
// parsed on the loading thread when the parser reaches it. Internal to the loader.

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/scene/json_tree.h"
#include "platform/scene/scene_desc.h"

namespace sb::scene {

class PrefabReadAhead {
 public:
  // Parses one prefab file (a path under the assets folder) whose root sits at nesting `depth`
  // into `out`; called on workers.
  using ParseFile = std::function<void(const std::string& prefab, int depth, PrefabParse& out)>;

  // `workers`: threads to start at most (0: none, parse on the loading thread).
  PrefabReadAhead(std::string assetsDir, unsigned workers, ParseFile parse);
  // Joins the workers (a scene whose parse ended early still waits for the files they hold).
  ~PrefabReadAhead();
  PrefabReadAhead(const PrefabReadAhead&) = delete;
  PrefabReadAhead& operator=(const PrefabReadAhead&) = delete;

  // Finds the prefab instances of the scene document `doc` and starts the workers, when there
  // are enough of them to pay for the threads. With `deferInactive`, instances placed inactive
  // are left out: the parser leaves them unread (see SceneLoader).
  void start(JsonValue doc, bool deferInactive);
  // The read-ahead result for the scene's next prefab instance when it is of `prefab` at
  // `depth`, waited for (parsing others meanwhile); null when it was not read ahead. Rethrows
  // what its parse threw.
  std::shared_ptr<PrefabParse> take(const std::string& prefab, int depth);

 private:
  struct Ahead {
    std::string prefab;
    int depth;
    std::shared_ptr<PrefabParse> result;
    std::shared_future<void> done;
    std::shared_ptr<std::promise<void>> promise;
  };

  // Claims the next prefab not yet taken by any thread and parses it; false when none is left.
  bool parseNext();

  const std::string assetsDir_;
  const unsigned workers_;
  const ParseFile parse_;
  std::vector<Ahead> ahead_;
  std::vector<size_t> order_;         // indices into ahead_, in the order they are parsed
  std::atomic<size_t> nextOrder_{0};  // the next of order_ to claim
  size_t nextTaken_ = 0;              // the next of ahead_ to hand out
  // Joined by the destructor, before ahead_ goes (std::jthread would do it, but not every standard
  // library the engine builds with has it).
  std::vector<std::thread> threads_;
};

// A prefab path that stays inside the assets folder: relative, no "..", no backslash.
bool safeRelativePath(std::string_view path);
// A prefab instance that its file places inactive ("active": false).
bool placedInactive(JsonValue instance);

}  // namespace sb::scene
