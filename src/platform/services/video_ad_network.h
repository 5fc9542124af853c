#pragma once
// VideoAdNetwork: what the game uses of the second ad network — a default video placement and
// placements named by the game, each with is-ready and show. HouseVideoNetwork is the stand-in.
//
// Main thread only. A show's result reaches its callback from inside pump(), between frames.

#include <functional>
#include <string_view>

#include "platform/services/ad_types.h"

namespace sb {

struct ShowOptions {
  // Called once when the video ends; may be empty.
  std::function<void(ShowResult)> resultCallback;
};

class VideoAdNetwork {
 public:
  virtual ~VideoAdNetwork() = default;

  // Starts the network for the game; placements become ready some time later.
  virtual void initialize(std::string_view gameId, bool testMode) = 0;

  // Whether the default placement can be shown now.
  virtual bool isReady() const = 0;
  // Whether the named placement can be shown now.
  virtual bool isReady(std::string_view placementId) const = 0;
  // Shows the default placement if ready; otherwise nothing happens.
  virtual void show() = 0;
  // Shows the named placement if ready and reports how it ended through the options; otherwise
  // nothing happens and the callback is not called.
  virtual void show(std::string_view placementId, ShowOptions options) = 0;

  // Delivers what is due at `realNow` (real seconds). The engine calls it between frames.
  virtual void pump(double realNow) = 0;
};

}  // namespace sb
