#include "board/AutoMakeOnOff.h"

#include <cmath>
#include <cstdio>

#include "board/GameManager.h"
#include "platform/UiText.h"

namespace anvil {

std::string AutoMakeOnOff::TimeText(float seconds) {
  const int total = seconds > 0.0f ? static_cast<int>(seconds) : 0;
  const int minutes = static_cast<int>(std::floor(seconds / 60.0f));
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d", minutes < 0 ? 0 : minutes, total % 60);
  return buffer;
}

void AutoMakeOnOff::OnEnable() { StartRoutine(AutoTimerCountCoroutine()); }

Routine AutoMakeOnOff::AutoTimerCountCoroutine() {
  for (;;) {
    if (_timerCountText) _timerCountText->SetText(TimeText(_remainTime));
    _remainTime -= 1.0f;
    co_await Wait(waitTime);
    if (_remainTime < 1.0f) {
      AutoStart();
      co_return;
    }
  }
}

void AutoMakeOnOff::AutoStart() {
  _remainTime = _delayTime;
  if (_gameManager) _gameManager->AutoMakeButton(_gameManager->_curTap);
}

void AutoCombineOnOff::AutoStart() {
  _remainTime = _delayTime;
  if (_gameManager) _gameManager->AutoCombineButton(_gameManager->_curTap);
}

void SkillOnOff::OnEnable() {
  if (coolingDown_) StartRoutine(AutoTimerCountCoroutine());
}

void SkillOnOff::AutoClick() {
  coolingDown_ = true;
  _remainTime = _delayTime;
  StopAllRoutines();
  StartRoutine(AutoTimerCountCoroutine());
}

void SkillOnOff::AutoStart() {
  coolingDown_ = false;
  _remainTime = _delayTime;
  if (_timerCountText) _timerCountText->SetText("");
}

}  // namespace anvil
