#include "shop/ShopBuffOnOff.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/UiText.h"
#include "rewards/Ad_MakeDouble.h"
#include "shop/ShopBuff.h"
#include "ui/TimerText.h"

namespace anvil {

void ShopBuffOnOff::AutoStart() {
  _remainTime = 0.0f;
  if (_callBack) _callBack->AdBuffEnd();
  if (_shopBuff) _shopBuff->Init();
}

Routine ShopBuffOnOff::AutoTimerCountCoroutine() {
  _remainTime = static_cast<float>(std::nearbyint(_remainTime));
  for (;;) {
    const std::string text = MinutesSecondsText(_remainTime);
    if (_timerCountText) _timerCountText->SetText(text);
    if (_buffTimerText && _buffDiscountPopUp && _buffDiscountPopUp->ActiveInHierarchy()) _buffTimerText->SetText(text);
    if (_shopText && _shopText->gameObject().ActiveInHierarchy()) _shopText->SetText(text);
    _remainTime -= 1.0f;
    co_await Wait(delaytime);
    if (_remainTime < _disCountBuffTime && _shopBuff && !_shopBuff->_popUpOpen) _shopBuff->StartPopUp();
    if (_remainTime < 1.0f) {
      AutoStart();
      co_return;
    }
  }
}

}  // namespace anvil
