#pragma once
// ShopQuestion: the words of the shop's two dialogs, written when BUY is pressed, for the train
// on show. The question names the train and its price ("Buy City Diesel for $300?"). When the
// balance is short it says so at once instead: how much is missing, and only the ways of
// earning that exist at that moment (levels always; a video only while one can really be shown,
// myAdManager::canShowRewardedVideo). Its buttons keep their places and their steps (the first
// still leads to the not-enough-money dialog) but say what they do: "HOW TO EARN" on a blue
// face and "NOT NOW", instead of a green "BUY" that buys nothing.
//
// Bound after TrainSelection.BuyBtn on the shop's BUY button. Main thread only.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class Image;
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
  sb::Ref<sb::Image> yesFace;      // the purchase dialog's first button: green to buy
  sb::Ref<sb::Text> yesLabel;
  sb::Ref<sb::Text> noLabel;

  // Writes both dialogs for the train on show.
  void Ask();

  // The ways of earning that exist now, as the dialogs say them.
  std::string waysToEarn();
};

}  // namespace game
