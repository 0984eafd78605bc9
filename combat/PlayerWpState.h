#pragma once
#include "platform/Component.h"

namespace anvil {

// The stat figures of one equipment kind: the warrior's damage from the weapon, hit points from the
// shield, lightning from the helm, pet power from the pets. Recomputed when the best piece, the stage
// bonus or an upgrade feeding it changes.
class PlayerWpState : public Component {
 public:
  PlayerWpState() { SetPhases(0); }

  // Recomputes the kind's figure.
  virtual void TotalValue() {}
  // Recomputes the root value from the pieces on the board.
  virtual void RootValue() {}

  // Set when an artifact makes every new piece count.
  bool _artifact = false;
};

}  // namespace anvil
