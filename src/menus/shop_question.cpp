#include "menus/shop_question.h"

#include "ads/my_ad_manager.h"
#include "menus/train_selection.h"
#include "platform/core/world.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "state/stored_keys.h"

namespace game {

namespace {

// The first button's faces: the menus' green for a purchase, their blue for a way on.
const glm::vec3 kBuyFace{0.1f, 0.47f, 0.2f};
const glm::vec3 kInfoFace{0.16f, 0.42f, 0.82f};

void say(const sb::Ref<sb::Text>& label, const std::string& line) {
  if (sb::Text* t = label.get()) t->text = line;
}

}  // namespace

std::string ShopQuestion::waysToEarn() {
  const myAdManager* ads = myAdManager::instance;
  if (ads && ads->canShowRewardedVideo()) return "Complete levels or watch a video to earn it.";
  return "Complete levels to earn it.";
}

void ShopQuestion::Ask() {
  const TrainSelection* s = shop.get();
  if (!s) return;
  const size_t i = static_cast<size_t>(s->carouselPosition());
  if (i >= s->trainsPrice.size()) return;
  const int32_t price = s->trainsPrice[i];
  const int32_t balance = world().store().getInt(stored::kTotalEarning);
  const std::string name = i < names.size() ? names[i] : "this train";
  const std::string cost = "$" + std::to_string(price);
  const bool short_ = balance < price;
  if (short_) {
    const std::string missing = "$" + std::to_string(price - balance);
    say(head, "You need " + missing + " more");
    say(body, name + " costs " + cost + ". " + waysToEarn());
  } else {
    say(head, "Buy " + name + " for " + cost + "?");
    say(body, "You have $" + std::to_string(balance) + "; $" + std::to_string(balance - price) +
                  " will be left.");
  }
  say(cashBody, name + " costs " + cost + ". " + waysToEarn());
  say(yesLabel, short_ ? "HOW TO EARN" : "BUY");
  say(noLabel, short_ ? "NOT NOW" : "CANCEL");
  if (sb::Image* face = yesFace.get()) face->color = short_ ? kInfoFace : kBuyFace;
}

void ShopQuestion::describe(sb::TypeBuilder<ShopQuestion>& t) {
  t.field("shop", &ShopQuestion::shop);
  t.field("names", &ShopQuestion::names);
  t.field("head", &ShopQuestion::head);
  t.field("body", &ShopQuestion::body);
  t.field("cashBody", &ShopQuestion::cashBody);
  t.field("yesFace", &ShopQuestion::yesFace);
  t.field("yesLabel", &ShopQuestion::yesLabel);
  t.field("noLabel", &ShopQuestion::noLabel);
  t.op("Ask", &ShopQuestion::Ask);
}

}  // namespace game
