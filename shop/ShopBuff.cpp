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
  if (_disCount) {
    if (_shopBuff) _shopBuff->Init();
    Show(_buyBtn, false);
    Show(_lockBtn, true);
  }
  Normal()->ShowRunning(_shop_MakeDouble->RemainTime());
}

void ShopBuff::BuyClick() {
  if (Affordable() && _ad_MakeDouble && _ad_MakeDouble->Running()) {
    if (_popUpManager) _popUpManager->Record("BuffMailClick", 1);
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
  if (_buffPopUp && _buffPopUp->ActiveSelf()) {
    if (auto* animator = _buffPopUp->GetComponent<Animator>()) {
      animator->SetTrigger("Close");
    } else {
      _buffPopUp->SetActive(false);
    }
  }
}

void ShopBuff::StartPopUp() {
  Show(_lockBtn, false);
  Show(_buyBtn, false);
  Show(_disCountBtn, true);
  Enable(_dis);
  if (_buffPopUp) {
    _buffPopUp->SetActive(true);
    if (auto* animator = _buffPopUp->GetComponent<Animator>()) animator->SetTrigger("Open");
  }
  if (_popUpManager) _popUpManager->Record("BuffPopUp", typeNum);
  _popUpOpen = true;
}

void ShopBuff::ShowRunning(float remain) {
  const float discountFrom = _shopBuffIcon ? _shopBuffIcon->_disCountBuffTime : 180.0f;
  Show(_buyBtn, false);
  const bool discount = remain < discountFrom;
  Show(_disCountBtn, discount);
  Show(_lockBtn, !discount);
  if (discount) Enable(_dis);
}

void ShopBuff::MailUpgrade(float doubleTime) {
  if (!_shop_MakeDouble) return;
  _shop_MakeDouble->MailUpgrade(doubleTime);
  if (_shop_MakeDouble->Running()) Normal()->ShowRunning(_shop_MakeDouble->RemainTime());
}

}  // namespace anvil
