#pragma once
// MoneyLabel: a screen that shows the player's money. The ad manager's payout keeps references
// to the open screens' controllers and tells each the new balance through this, so that it needs
// to know neither their labels nor how they write the amount.

#include <cstdint>

namespace game {

class MoneyLabel {
 public:
  // Shows `balance` on the screen's money label.
  virtual void showBalance(int32_t balance) = 0;

 protected:
  ~MoneyLabel() = default;
};

}  // namespace game
