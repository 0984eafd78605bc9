// The popups of the reward layer: the reward popups closed when a flyer takes off, the gift card view.
#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "rewards/GiftCardView.h"
#include "ui/PopUpManager.h"

namespace anvil {

void PopUpManager::CloseRewardPopUps() {
  for (GameObject* popup : _rewardPopUp) {
    if (!popup || !popup->ActiveSelf()) continue;
    if (auto* animator = popup->GetComponent<Animator>()) animator->SetTrigger("Close");
  }
}

void PopUpManager::ShowGiftCardView(int typeNum, int lv, GameObject* obj, GameObject* colObj, Vec2 boomTr, bool) {
  Record("ShowGiftCardView", typeNum);
  (void)lv;
  auto* view = _giftCardViewPop ? _giftCardViewPop->GetComponent<GiftCardView>() : nullptr;
  if (!view) {
    Log::Warning("no gift card view in this scene; the stars stay as they are");
    return;
  }
  Open(_giftCardViewPop, "Open", true);
  view->OpenView();
  view->SetCardData(typeNum, obj, colObj, boomTr);
}

}  // namespace anvil
