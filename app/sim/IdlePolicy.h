#pragma once
#include "app/sim/Policy.h"

namespace anvil {

// The player who opens the game, takes what it offers and closes it again a minute later; the warrior
// fights on its own meanwhile.
class IdlePolicy : public Policy {
 public:
  std::string Name() const override { return "idle"; }
  Turn Play(Hands& hands) override;
  double Pause(Turn turn) const override { return turn == Turn::Acted ? 1.0 : 5.0; }

  // How long the game stays open each time.
  static constexpr double SESSION_SECONDS = 60.0;
};

}  // namespace anvil
