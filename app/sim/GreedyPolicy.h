#pragma once
#include "app/sim/Policy.h"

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
  static double LevelValue(const std::string& key);

 protected:
  // For each currency, coins first, the buyable row with the best value per price, once affordable; with
  // `adverts`, the best row offering a free level for an advert that the coins do not reach.
  UpgradeChoice ChooseUpgrade(Hands& hands, bool adverts) override;

 private:
  // Rage and the lightning strike while a monster is fought, the full forge when the stock is empty, the
  // anvil blessing while there is room on the board; a skill still cooling down is refilled for an
  // advert, at most once a minute.
  bool UseSkills(Hands& hands);
  // The free dungeon visit, once the pets are strong enough for it.
  bool EnterDungeon(Hands& hands);

  bool adverts_;
  Retry dungeonRetry_;
  Retry refills_;
};

}  // namespace anvil
