#pragma once
#include "app/sim/Policy.h"
#include "upgrades/UpgradeCurrency.h"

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
  // The cheapest row of the currency that the balance pays for.
  const UpgradeRow* Pick(Hands& hands, UpgradeCurrency currency) override { return Cheapest(hands, currency, true); }
  // The cheapest diamond row.
  const UpgradeRow* DiamondGoal(Hands& hands) override { return Cheapest(hands, UpgradeCurrency::Diamond, false); }

 private:
  // The cheapest buyable row of `currency`; only one the balance pays for when `affordable`.
  const UpgradeRow* Cheapest(Hands& hands, UpgradeCurrency currency, bool affordable) const;
};

}  // namespace anvil
