#include "combat/DungenTimer.h"

#include <cmath>
#include <string>

#include "combat/StageManager.h"
#include "platform/GameObject.h"
#include "platform/UiText.h"

namespace anvil {
namespace {

std::string TwoDigits(int value) {
  std::string text = std::to_string(value < 0 ? 0 : value);
  return text.size() < 2 ? "0" + text : text;
}

}  // namespace

void DungenTimer::OnEnable() {
  if (!_stageManager) return;
  _remainTime = std::floor(_stageManager->_specialRemainTime);
  StartRoutine(Countdown());
}

Routine DungenTimer::Countdown() {
  for (;;) {
    const int t = static_cast<int>(_remainTime);
    if (_stageManager->_stageText) {
      _stageManager->_stageText->SetText(TwoDigits(static_cast<int>(std::floor(t / 60.0))) + ":" + TwoDigits(t % 60));
    }
    co_await Wait(timerTime);
    _remainTime -= 1.0f;
    _stageManager->_specialRemainTime = _remainTime;
    if (_remainTime < 0.0f) {
      _remainTime = 0.0f;
      _stageManager->_specialRemainTime = 0.0f;
      _stageManager->EndDungen();
      co_return;
    }
  }
}

}  // namespace anvil
