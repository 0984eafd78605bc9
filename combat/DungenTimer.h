#pragma once
#include "platform/Component.h"

namespace anvil {

class StageManager;

// The dungeon clock: counts the visit down once a second into the stage text and ends the visit at 0.
class DungenTimer : public Component {
 public:
  DungenTimer() { SetPhases(0); }

  StageManager* _stageManager = nullptr;
  float _remainTime = 0.0f;
  float timerTime = 1.0f;

 protected:
  void OnEnable() override;

 private:
  Routine Countdown();
};

}  // namespace anvil
