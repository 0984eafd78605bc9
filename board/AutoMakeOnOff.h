#pragma once
#include "platform/Component.h"

namespace anvil {

class GameManager;
class Text;

// A countdown that fires an automatic action: shows the seconds left as "MM:SS", fires when they run out,
// and restarts when its object is enabled again. Base of the automatic combine and the skill buttons (upgrades/SkillOnOff.h).
class AutoMakeOnOff : public Component {
 public:
  AutoMakeOnOff() { SetPhases(0); }

  // Fires the action and restarts the wait.
  virtual void AutoStart();
  // The "MM:SS" text of a number of seconds.
  static std::string TimeText(float seconds);

  GameManager* _gameManager = nullptr;
  Text* _timerCountText = nullptr;
  float _delayTime = 60.0f;
  float _remainTime = 60.0f;
  float waitTime = 1.0f;

 protected:
  void OnEnable() override;
  virtual Routine AutoTimerCountCoroutine();
};

// The automatic combine: merges the best pair of the current tab when its countdown runs out.
class AutoCombineOnOff : public AutoMakeOnOff {
 public:
  void AutoStart() override;
};

}  // namespace anvil
