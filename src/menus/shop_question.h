#pragma once
// ShopQuestion: the words of the shop's two dialogs, written when BUY is pressed, for the train
// on show. The question names the train and its price ("Buy City Diesel for $300?"). When the
// balance is short it says so at once instead: how much is missing, and only the ways of
// earning that exist at that moment (levels always; a video only while one can really be shown,
// myAdManager::canShowRewardedVideo). Its buttons stay as they are, so BUY still leads to the
// not-enough-money dialog, whose line says the same.
//
// Bound after TrainSelection.BuyBtn on the shop's BUY button. Main thread only.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class Text;
}  // namespace sb

namespace game {

class TrainSelection;

class ShopQuestion : public sb::Component {
 public:
  static constexpr const char* kTypeName = "ShopQuestion";
  static void describe(sb::TypeBuilder<ShopQuestion>& t);

  sb::Ref<TrainSelection> shop;
  std::vector<std::string> names;  // the keys of the trains' names, by train index
  sb::Ref<sb::Text> head;          // the purchase dialog's question
  sb::Ref<sb::Text> body;          // and its line below
  sb::Ref<sb::Text> cashBody;      // the not-enough-money dialog's line

  // Writes both dialogs for the train on show.
  void Ask();

  // The ways of earning that exist now, as the dialogs say them.
  std::string waysToEarn();
};

}  // namespace game
