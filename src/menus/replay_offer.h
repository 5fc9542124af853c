#pragma once
// ReplayOffer: the result screen's WATCH REPLAY. The run just driven plays again through the
// engine's JournalWatch (platform/replay/journal_watch.h): the driving cameras, no controls, a skip
// to the end and a way out, and nothing of it stored. The button shows only when there is a run
// to watch (a result screen reached without driving, as a scenario may load it, has none).

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace game {

class ReplayOffer : public sb::Component {
 public:
  static constexpr const char* kTypeName = "ReplayOffer";
  static void describe(sb::TypeBuilder<ReplayOffer>& t);

  sb::Ref<sb::Object> watchButton;  // the WATCH REPLAY button

  void start() override;
  void WatchReplay();
};

}  // namespace game
