/*
 * Moves a timed boost's shop row between buy, lock and discount as the boost is bought, runs down
 * and ends. A purchase or gift lengthens the boost first, then the normal offer picks its button
 * from the time left. The countdown calls in from outside: it opens the discount near the end and
 * resets the row when time is up.
 */
#include "shop/ShopBuff.h"

#include "board/GameManager.h"
#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "platform/UiButton.h"
#include "rewards/Ad_MakeDouble.h"
#include "rewards/BuffOnOff.h"
#include "shop/ShopBuffOnOff.h"
#include "ui/PopUpManager.h"

namespace anvil {
namespace {

void Show(GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

void Enable(Button* button) {
  if (button) button->SetInteractable(true);
}

}  // namespace

ShopBuff* ShopBuff::Normal() { return _disCount && _shopBuff ? _shopBuff : this; }

void ShopBuff::Upgrade() {
  if (!_shop_MakeDouble) return;
  // Paid for: a running boost is extended by a whole length, never cut to one.
  _shop_MakeDouble->AddTime(_shop_MakeDouble->FullTime());
  // Bought from the discount popup: resetting the partner closes the popup and clears its open
  // flag, so the countdown can offer the discount again. The reset also shows the buy button, so
  // it must come before ShowRunning, which hides it.
  if (_disCount) {
    if (_shopBuff) _shopBuff->Init();
    Show(_buyBtn, false);
    Show(_lockBtn, true);
  }
  Normal()->ShowRunning(_shop_MakeDouble->RemainTime());
}

void ShopBuff::BuyClick() {
  if (Affordable() && _ad_MakeDouble && _ad_MakeDouble->Running()) {
    if (_popUpManager) _popUpManager->BuffMailClick(true);
    Enable(_buy);
    return;
  }
  CheckPrice();
}

void ShopBuff::Init() {
  Show(_disCountBtn, false);
  Show(_lockBtn, false);
  Show(_buyBtn, true);
  Enable(_buy);
  _popUpOpen = false;
  GameObject* popup = DiscountPopUp();
  // With an animator the popup is only told to close; without one it is hidden at once.
  if (popup && popup->ActiveSelf()) {
    if (auto* animator = popup->GetComponent<Animator>()) {
      animator->SetTrigger("Close");
    } else {
      popup->SetActive(false);
    }
  }
}

GameObject* ShopBuff::DiscountPopUp() const {
  if (!_popUpManager || typeNum < 0 || typeNum >= static_cast<int>(_popUpManager->_buffPopUp.size())) return nullptr;
  return _popUpManager->_buffPopUp[static_cast<size_t>(typeNum)];
}

void ShopBuff::StartPopUp() {
  Show(_lockBtn, false);
  Show(_buyBtn, false);
  Show(_disCountBtn, true);
  Enable(_dis);
  if (_popUpManager) _popUpManager->BuffPopUp(typeNum);
  _popUpOpen = true;
}

void ShopBuff::ShowRunning(float remain) {
  const float discountFrom = _shopBuffIcon ? _shopBuffIcon->_disCountBuffTime : 180.0f;
  Show(_buyBtn, false);
  // Strictly less: with a limit of 180, 180 seconds left shows the lock and 179 the discount
  // button.
  const bool discount = remain < discountFrom;
  Show(_disCountBtn, discount);
  Show(_lockBtn, !discount);
  if (discount) Enable(_dis);
}

void ShopBuff::MailUpgrade(float doubleTime) {
  if (!_shop_MakeDouble) return;
  _shop_MakeDouble->MailUpgrade(doubleTime);
  // The row changes only if the boost runs after the gift; otherwise the buy button stays.
  if (_shop_MakeDouble->Running()) Normal()->ShowRunning(_shop_MakeDouble->RemainTime());
}

}  // namespace anvil
