#include "board/GameManager.h"
#include "board/ParentComponent.h"
#include "platform/GameObject.h"
#include "ui/PopUpManager.h"

namespace anvil {

void PopUpManager::GetRewardAlramPopUp() {
  Record("GetRewardAlramPopUp");
  if (GameObject* parent = gameObject().Parent()) {
    if (auto* hub = parent->GetComponent<ParentComponent>(); hub && hub->_gameManager) hub->_gameManager->FirstBossKill();
  }
}

void PopUpManager::VipRewardClick() {
  Record("VipRewardClick");
  Open(_vipRewardPopUp, "Open", true);
}

void PopUpManager::CloseBlackBg() { SetActiveIf(_blockBg, false); }

void PopUpManager::ShowLoadingPopUp(bool shown) {
  if (shown) Record("LoadingPopUp");
  SetActiveIf(_loadingPopUp, shown);
}

}  // namespace anvil
