#pragma once
#include <algorithm>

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

  // The length of one count, in seconds: where each count starts after the action fired.
  float Delay() const { return _delayTime; }
  void SetDelay(float seconds) { _delayTime = seconds; }
  // The seconds left of the current count.
  float Remaining() const { return _remainTime; }
  // Counts from `seconds`: at once when the count runs, else from the next enable.
  void Start(float seconds) { _remainTime = seconds; }
  // Adds `seconds` to the count, up to `most` seconds left.
  void Extend(float seconds, float most) { _remainTime = std::min(_remainTime + seconds, most); }
  // Ends the count: nothing is left of it.
  void Stop() { _remainTime = 0.0f; }

  GameManager* _gameManager = nullptr;
  Text* _timerCountText = nullptr;

 protected:
  void OnEnable() override;
  virtual Routine AutoTimerCountCoroutine();

  // The tick of the count, in seconds.
  float waitTime = 1.0f;
  // Changed by the operations above and by the counts of this class and those built on it.
  float _delayTime = 60.0f;
  float _remainTime = 60.0f;
};

// The automatic combine: merges the best pair of the current tab when its countdown runs out.
class AutoCombineOnOff : public AutoMakeOnOff {
 public:
  void AutoStart() override;
};

}  // namespace anvil
