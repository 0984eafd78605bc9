/*
 * Runs a countdown from OnEnable, then calls the virtual AutoStart, which resets the remaining
 * time and calls the game manager's make or combine button method for the current tab.
 */
#include "board/AutoMakeOnOff.h"

#include <cmath>
#include <cstdio>

#include "board/GameManager.h"
#include "platform/UiText.h"
#include "ui/TimerText.h"

namespace anvil {

std::string AutoMakeOnOff::TimeText(float seconds) { return MinutesSecondsText(seconds); }

void AutoMakeOnOff::OnEnable() { StartRoutine(AutoTimerCountCoroutine()); }

Routine AutoMakeOnOff::AutoTimerCountCoroutine() {
  for (;;) {
    if (_timerCountText) _timerCountText->SetText(TimeText(_remainTime));
    _remainTime -= 1.0f;
    co_await Wait(waitTime);
    // From 60 the text shows 60 down to 1, and this fires after the 60th wait.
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

}  // namespace anvil
