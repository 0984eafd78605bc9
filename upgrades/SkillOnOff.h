#pragma once
#include "board/AutoMakeOnOff.h"
#include "platform/Math.h"

namespace anvil {

class Button;
class GameObject;
class Image;
class PlayerState;
class WarriorUpgrade_CrazyMode;

// The cooldown of a skill button. Firing the skill starts it; the skill is ready again `_delayTime`
// seconds after it was fired, or when its own run ends if that is later: the count of
// `_delayTime` − allowance starts once the allowance (the skill's run) is over. The advert refill makes
// the skill ready at once. The button is only pressable while the skill is ready.
class SkillOnOff : public AutoMakeOnOff {
 public:
  // The anvil skill's base run time, its allowance.
  static constexpr float ANVIL_ALLOWANCE = 180.0f;

  // The skill was fired: false (and nothing changes) when it is not ready; else its cooldown starts.
  bool AutoClick();
  // The cooldown ran out: the skill is ready.
  void AutoStart() override;
  // The advert refill: the skill is ready at once.
  void ReStart();
  // True while the skill can be fired: unlocked and not cooling down.
  bool Ready() const;
  // True while the cooldown (or the run before it) goes on.
  bool CoolingDown() const { return cooling_; }
  // Seconds until the skill is ready again; 0 when ready.
  float SecondsToReady() const;
  // Restores a saved cooldown: ready in `seconds` (ready at once for 0 or less).
  void RestoreCooldown(float seconds);
  // The run-time allowance of this skill: the rage's length, the anvil skill's base time, or 0.
  float Allowance() const;

  PlayerState* _playerState = nullptr;
  WarriorUpgrade_CrazyMode* _crazyMode = nullptr;
  GameObject* _alram = nullptr;
  Button* _skillBtn = nullptr;
  Button* _aniBtn = nullptr;
  Image* _btnImage = nullptr;
  Color _oriColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color _disColor{1.0f, 1.0f, 1.0f, 0.5f};
  int _skillNum = 2;
  GameObject* obj = nullptr;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  Routine AutoTimerCountCoroutine() override;

 private:
  void ShowReady();
  void ShowCooling();
  bool cooling_ = false;
  // The count (after the run) has begun.
  bool counting_ = false;
  // Seconds of the skill's run still to go before the count starts.
  float hold_ = 0.0f;
};

}  // namespace anvil
