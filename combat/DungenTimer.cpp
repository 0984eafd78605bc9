/*
 * Counts down in a routine and writes the time left back to the stage manager after each step, so
 * enabling it again resumes from there.
 */
#include "combat/DungenTimer.h"

#include <cmath>
#include <string>

#include "combat/StageManager.h"
#include "platform/GameObject.h"
#include "platform/UiText.h"

#include "ui/TimerText.h"

namespace anvil {
namespace {


}  // namespace

void DungenTimer::OnEnable() {
  if (!_stageManager) return;
  // Whole seconds only: 59.7 left starts at 59.
  _remainTime = std::floor(_stageManager->_specialRemainTime);
  StartRoutine(Countdown());
}

Routine DungenTimer::Countdown() {
  for (;;) {
    const int t = static_cast<int>(_remainTime);
    if (_stageManager->_stageText) {
      _stageManager->_stageText->SetText(MinutesSecondsText(t));
    }
    co_await Wait(timerTime);
    _remainTime -= 1.0f;
    _stageManager->_specialRemainTime = _remainTime;
    // 0 is still shown for one wait. Starting at 2, the text shows 2, 1, 0, and the third wait
    // gives -1 and ends the visit.
    if (_remainTime < 0.0f) {
      _remainTime = 0.0f;
      _stageManager->_specialRemainTime = 0.0f;
      _stageManager->EndDungen();
      co_return;
    }
  }
}

}  // namespace anvil
