#pragma once
#include "app/sim/Policy.h"
#include "upgrades/UpgradeCurrency.h"

namespace anvil {

// The player who plays to get on: everything the casual player does, twice as quickly, but saves for the
// upgrade with the best gain per coin (or per diamond) instead of the cheapest, fires every skill as soon
// as it is ready and it helps, enters the dungeon whenever a free visit is open, taps every stork and
// goblin that flies by and, when it watches adverts, takes every advert the game offers (the stork's
// boosts and rewards, the higher gift card, the slot machine's coins) and, while it waits for makes or
// room, asks for the free level of the row it saves for.
class GreedyPolicy : public Policy {
 public:
  explicit GreedyPolicy(bool adverts) : adverts_(adverts) {}

  std::string Name() const override { return "greedy"; }
  Turn Play(Hands& hands) override;
  double Pause(Turn turn) const override { return turn == Turn::Acted ? 0.5 : 1.5; }
  bool WatchesAdverts() const override { return adverts_; }

  // What one more level of a row is worth to this player, by the row's key; rows not listed are worth 1.
  double LevelValue(const std::string& key) const override;

 protected:
  // With `adverts`, the best row offering a free level for an advert that the coins do not reach; else as
  // every player chooses.
  UpgradeChoice ChooseUpgrade(Hands& hands, bool adverts) override;
  // The buyable row of the currency with the best value per price, once affordable: until then that money
  // is saved for it.
  const UpgradeRow* Pick(Hands& hands, UpgradeCurrency currency) override;
  // The diamond row with the best value per price.
  const UpgradeRow* DiamondGoal(Hands& hands) override { return Best(hands, UpgradeCurrency::Diamond); }

 private:
  // Rage and the lightning strike while a monster is fought, the full forge when the stock is empty, the
  // anvil blessing while there is room on the board; a skill still cooling down is refilled for an
  // advert, at most once a minute.
  bool UseSkills(Hands& hands);
  // The free dungeon visit, once the pets are strong enough for it.
  bool EnterDungeon(Hands& hands);
  // The buyable row of `currency` with the best value per price, affordable or not.
  const UpgradeRow* Best(Hands& hands, UpgradeCurrency currency) const;

  bool adverts_;
  Retry dungeonRetry_;
  Retry refills_;
};

}  // namespace anvil
