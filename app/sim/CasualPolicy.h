#pragma once
#include "app/sim/Policy.h"

namespace anvil {

// The player who plays a little whenever the game is open: takes what pops up, forges while there are
// makes and room, merges every pair in sight, keeps the four kinds level, moves on to each chapter as it
// opens and buys the cheapest upgrade there is money for. One thing a second at most.
class CasualPolicy : public Policy {
 public:
  std::string Name() const override { return "casual"; }
  Turn Play(Hands& hands) override;
  double Pause(Turn turn) const override { return turn == Turn::Acted ? 1.0 : 3.0; }

 protected:
  // The cheapest row the coins pay for, else the cheapest the diamonds pay for.
  UpgradeChoice ChooseUpgrade(Hands& hands, bool adverts) override;
};

}  // namespace anvil
