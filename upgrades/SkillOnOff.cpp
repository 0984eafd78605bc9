/*
 * Runs a skill button's cooldown in two stretches: first `hold_`, the skill's own run, then
 * `_remainTime`, which is left to the base class's routine. AutoClick and RestoreCooldown fill
 * these fields and start the routine; AutoStart clears them and shows the button as ready.
 * `cooling_` covers both stretches and `counting_` only the second, so that SecondsToReady can add
 * up what is left at any point.
 */
#include "upgrades/SkillOnOff.h"

#include <algorithm>
#include <cmath>

#include "combat/PlayerState.h"
#include "platform/GameObject.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "upgrades/WarriorUpgrade_CrazyMode.h"

namespace anvil {

void SkillOnOff::OnCreate() {
  if (!_btnImage && _aniBtn) _btnImage = _aniBtn->gameObject().GetComponent<Image>();
  SetActiveIf(obj, false);
}

void SkillOnOff::OnEnable() {
  // Takes up a cooldown that was set while the object was inactive; `hold_` and `_remainTime` are
  // fields, so the routine goes on from what they still hold.
  if (cooling_) StartRoutine(AutoTimerCountCoroutine());
}

float SkillOnOff::Allowance() const {
  if (_skillNum == 0) return _playerState ? _playerState->_crazyModeTime : 0.0f;
  if (_skillNum == 1) return ANVIL_ALLOWANCE;
  return 0.0f;
}

bool SkillOnOff::Ready() const {
  if (cooling_) return false;
  return !_crazyMode || _crazyMode->_curLevel >= 1;
}

bool SkillOnOff::AutoClick() {
  if (!Ready()) return false;
  cooling_ = true;
  counting_ = false;
  const float allowance = Allowance();
  hold_ = allowance;
  // A `_delayTime` of 600 with an allowance of 180 gives 180 s of hold and 420 s of count; a delay
  // of 100 leaves nothing to count, so the skill waits out its 180 s run.
  _remainTime = std::max(_delayTime - allowance, 0.0f);
  ShowCooling();
  StopAllRoutines();
  if (gameObject().ActiveInHierarchy()) StartRoutine(AutoTimerCountCoroutine());
  return true;
}

Routine SkillOnOff::AutoTimerCountCoroutine() {
  // The skill's own run first; its display is the skill's business, so the count does not write meanwhile.
  while (hold_ > 0.0f) {
    co_await Wait(waitTime);
    hold_ -= waitTime;
  }
  hold_ = 0.0f;
  SetActiveIf(obj, true);
  counting_ = true;
  co_await AutoMakeOnOff::AutoTimerCountCoroutine();
}

void SkillOnOff::ShowCooling() {
  SetActiveIf(obj, hold_ <= 0.0f);
  SetActiveIf(_alram, false);
  if (_skillBtn) _skillBtn->SetInteractable(false);
  if (_aniBtn) _aniBtn->gameObject().SetActive(true);
  if (_btnImage) _btnImage->SetColor(_disColor);
}

void SkillOnOff::ShowReady() {
  SetActiveIf(obj, true);
  _remainTime = 0.0f;
  SetActiveIf(_alram, true);
  if (_timerCountText) _timerCountText->SetText("Start");
  if (_skillBtn) _skillBtn->SetInteractable(true);
  if (_aniBtn) _aniBtn->gameObject().SetActive(false);
  if (_btnImage) _btnImage->SetColor(_oriColor);
}

void SkillOnOff::AutoStart() {
  cooling_ = false;
  counting_ = false;
  hold_ = 0.0f;
  ShowReady();
}

void SkillOnOff::ReStart() {
  StopAllRoutines();
  AutoStart();
}

float SkillOnOff::SecondsToReady() const {
  if (!cooling_) return 0.0f;
  // While the count runs, the time left is the second on display: the count has already taken it off.
  const float count = std::max(_remainTime, 0.0f) + (counting_ ? 1.0f : 0.0f);
  return std::max(hold_, 0.0f) + count;
}

void SkillOnOff::RestoreCooldown(float seconds) {
  StopAllRoutines();
  if (!std::isfinite(seconds) || seconds <= 0.0f) {
    AutoStart();
    return;
  }
  cooling_ = true;
  counting_ = false;
  // A restored time has no hold: all of it goes to the count.
  hold_ = 0.0f;
  _remainTime = seconds;
  ShowCooling();
  if (gameObject().ActiveInHierarchy()) StartRoutine(AutoTimerCountCoroutine());
}

}  // namespace anvil
