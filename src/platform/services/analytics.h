#pragma once
// Analytics: what the game uses of the game analytics service — start it, and report progression
// events (a stage started, completed or failed). FileAnalytics keeps every event on disk and posts
// them to an endpoint when one is configured; a real service's adapter implements the same calls.
//
// Main thread only. Nothing comes back to the game; the game never waits for the service.

#include <string>
#include <string_view>
#include <vector>

namespace sb {

enum class ProgressionStatus { Start, Complete, Fail };

// "Start", "Complete", "Fail": how the status is written in events.
std::string_view progressionStatusName(ProgressionStatus status);

struct ProgressionEvent {
  ProgressionStatus status = ProgressionStatus::Complete;
  std::vector<std::string> names;  // one to three, outermost first ("Level: 3")
  double time = 0;                 // seconds since 1970
  std::string language;            // the player's language when it happened ("de"; "" = not said)
};

class Analytics {
 public:
  virtual ~Analytics() = default;

  // Reads the service's own configuration and starts it. False, with the reason in the log, when
  // the configuration cannot be used; events are still kept then. A second call does nothing.
  virtual bool initialize() = 0;

  // Records a progression event with one to three names. False, with the reason in the log, when
  // there is no name, more than three, or an empty one; nothing is recorded then.
  virtual bool addProgression(ProgressionStatus status, const std::vector<std::string>& names) = 0;

  // The player's language ("pt-BR"), carried by every event from now on as its "language"
  // field; "" leaves the field out.
  void setLanguage(std::string code) { language_ = std::move(code); }

  // The usual form: one progression name.
  bool addProgressionEvent(ProgressionStatus status, std::string_view name) {
    return addProgression(status, {std::string(name)});
  }

  // Passes on what the service's workers have to say (log lines). The engine calls it between
  // frames.
  virtual void pump() = 0;

 protected:
  std::string language_;
};

}  // namespace sb
