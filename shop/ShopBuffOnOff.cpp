/*
 * Counts a shop boost down, taking one second off after each wait, and copies the time left to the
 * labels on show. Near the end the coroutine has the offer open its discount, and with less than a
 * second left it calls AutoStart, which ends the boost and resets the offer.
 */
#include "shop/ShopBuffOnOff.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/UiText.h"
#include "rewards/Ad_MakeDouble.h"
#include "shop/ShopBuff.h"
#include "ui/PopUpManager.h"
#include "ui/TimerText.h"

namespace anvil {

void ShopBuffOnOff::OnCreate() {
  if (!_popUpManager || typeNum < 0 || typeNum >= static_cast<int>(_popUpManager->_buffPopUp.size())) return;
  const auto k = static_cast<size_t>(typeNum);
  if (!_buffDiscountPopUp) _buffDiscountPopUp = _popUpManager->_buffPopUp[k];
  if (!_buffTimerText) _buffTimerText = _popUpManager->_buffTimerText[k];
}

void ShopBuffOnOff::AutoStart() {
  _remainTime = 0.0f;
  if (_callBack) _callBack->AdBuffEnd();
  if (_shopBuff) _shopBuff->Init();
}

Routine ShopBuffOnOff::AutoTimerCountCoroutine() {
  // Whole seconds from here on: 90.4 becomes 90, and steps of one then end exactly at 0.
  _remainTime = static_cast<float>(std::nearbyint(_remainTime));
  for (;;) {
    const std::string text = MinutesSecondsText(_remainTime);
    if (_timerCountText) _timerCountText->SetText(text);
    if (_buffTimerText && _buffDiscountPopUp && _buffDiscountPopUp->ActiveInHierarchy()) _buffTimerText->SetText(text);
    if (_shopText && _shopText->gameObject().ActiveInHierarchy()) _shopText->SetText(text);
    // Counted after the wait, so that the time left never reads a second less than there is.
    co_await Wait(delaytime);
    _remainTime -= 1.0f;
    // With the default limit of 180 a longer boost first opens its discount at 179, because 180
    // itself is not below the limit.
    if (_remainTime < _disCountBuffTime && _shopBuff && !_shopBuff->_popUpOpen) _shopBuff->StartPopUp();
    if (_remainTime < 1.0f) {
      AutoStart();
      co_return;
    }
  }
}

}  // namespace anvil
