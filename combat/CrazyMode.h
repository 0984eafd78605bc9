#pragma once
#include "platform/Component.h"

namespace anvil {

class PlayerState;

// The rage timer: each time its object is enabled it waits `_crazyDefaultTime` seconds and ends the free
// rage; hiding the object stops the wait, so showing it again restarts the full time.
class CrazyMode : public Component {
 public:
  CrazyMode() { SetPhases(0); }

  PlayerState* _playerState = nullptr;
  float _crazyDefaultTime = 15.0f;

 protected:
  void OnEnable() override;

 private:
  Routine WaitAndEnd();
};

}  // namespace anvil
