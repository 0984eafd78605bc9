#pragma once
#include "platform/Component.h"

namespace anvil {

class ClickPlayer;

// Shows the side buttons while its object is shown and hides them while it is hidden.
class MoveMain : public Component {
 public:
  MoveMain() { SetPhases(0); }

  ClickPlayer* _clickPlayer = nullptr;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace anvil
