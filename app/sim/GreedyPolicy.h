#pragma once
#include "app/sim/Policy.h"

namespace anvil {

// The player who plays to get on: everything the casual player does, twice as quickly, and besides
// uses the forge skills whenever they are ready and enters the dungeon whenever a free visit is open.
class GreedyPolicy : public Policy {
 public:
  std::string Name() const override { return "greedy"; }
  Turn Play(Hands& hands) override;
  double Pause(Turn turn) const override { return turn == Turn::Acted ? 0.5 : 1.5; }

 private:
  // The skill that fills the make stock when it is empty, and the anvil that forges by itself.
  bool UseForgeSkills(Hands& hands);
  // The free dungeon visit, once the pets are strong enough for it.
  bool EnterDungeon(Hands& hands);

  Retry dungeonRetry_;
};

}  // namespace anvil
