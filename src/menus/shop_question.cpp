/*
 * Words both shop dialogs from the browsed train's price and the stored balance, without buying
 * anything or opening a dialog. Ask takes the train from TrainSelection's carousel position,
 * compares price and balance once, and lets that result choose the question, the button labels and
 * the first button's colour. The payment stays in TrainSelection, which tests the balance again.
 */
#include "menus/shop_question.h"

#include "ads/my_ad_manager.h"
#include "menus/menu_helpers.h"
#include "menus/train_selection.h"
#include "platform/core/world.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"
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

// Asked afresh at each call; with no ad manager the text names levels only.
std::string ShopQuestion::waysToEarn() {
  const myAdManager* ads = myAdManager::instance;
  return sb::texts(world()).text(ads && ads->canShowRewardedVideo() ? "earn_by_levels_or_video"
                                                                    : "earn_by_levels");
}

void ShopQuestion::Ask() {
  const TrainSelection* s = shop.get();
  if (!s) return;
  const size_t i = static_cast<size_t>(s->carouselPosition());
  // A position without a price leaves both dialogs' words as they were; a negative one would turn
  // huge in the cast and stop here too.
  if (i >= s->trainsPrice.size()) return;
  const int32_t price = s->trainsPrice[i];
  const int32_t balance = world().store().getInt(stored::kTotalEarning);
  sb::Texts& texts = sb::texts(world());
  const std::string name = texts.text(i < names.size() ? names[i] : "this_train");
  const std::string cost = priceText(world(), price);
  const std::string costs =
      texts.format("train_costs", {{"train", name}, {"price", cost}, {"ways", waysToEarn()}});
  // A balance equal to the price is enough, as in TrainSelection::SetWeapon. With a price of 300,
  // a balance of 120 reports 180 missing and one of 500 reports 200 left.
  const bool short_ = balance < price;
  if (short_) {
    say(head, texts.format("you_need_more", {{"missing", priceText(world(), price - balance)}}));
    say(body, costs);
  } else {
    say(head, texts.format("buy_train_for", {{"train", name}, {"price", cost}}));
    say(body, texts.format("you_have_left", {{"balance", priceText(world(), balance)},
                                             {"left", priceText(world(), balance - price)}}));
  }
  // Written even when the balance suffices, so the second dialog does not keep an earlier train's
  // words.
  say(cashBody, costs);
  say(yesLabel, texts.text(short_ ? "how_to_earn" : "buy"));
  say(noLabel, texts.text(short_ ? "not_now" : "cancel"));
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
