// The shop's popups: the boost discount offers, the stork's pack offers and the goblin's offers.
#include "board/GameManager.h"
#include "board/ParentComponent.h"
#include "platform/GameObject.h"
#include "platform/UiText.h"
#include "shop/GoblineShop.h"
#include "shop/ShopItem.h"
#include "shop/ShopManager.h"
#include "ui/PopUpManager.h"

namespace anvil {
namespace {

// Returns null when the object has no parent or the parent carries no ParentComponent, so callers
// must test it.
ParentComponent* HubOf(const Component& component) {
  GameObject* parent = component.gameObject().Parent();
  return parent ? parent->GetComponent<ParentComponent>() : nullptr;
}

void ShowOnly(std::vector<GameObject*>& items, int index) {
  for (size_t i = 0; i < items.size(); ++i) SetActiveIf(items[i], static_cast<int>(i) == index);
}

// The shop popup's line by the best diamond pack bought: none bought, 1100, 2300, 6000 or 12500.
int ExplainOf(int diaBuyCount) {
  switch (diaBuyCount) {
    case 0: return 0;
    case 1100: return 1;
    case 2300: return 2;
    case 6000:
    case 12500: return 3;
    default: return -1;
  }
}

}  // namespace

bool PopUpManager::VipOn() const {
  ParentComponent* hub = HubOf(*this);
  // A missing hub or game manager counts as no VIP.
  return hub && hub->_gameManager && hub->_gameManager->_vip;
}

void PopUpManager::BuffPopUp(int num) {
  Record("BuffPopUp", num);
  // The range test follows Record, so a bad number still appears among the requests but opens
  // nothing.
  if (num < 0 || num >= static_cast<int>(_buffPopUp.size())) return;
  Open(_buffPopUp[static_cast<size_t>(num)], "Open", false);
}

void PopUpManager::ShopPopUp(bool starter) {
  Record("ShopPopUp", starter ? 1 : 0);
  if (starter) {
    Open(_starterPopUp, "Open", true);
    if (_starterShopItem) {
      // CheckCoin must run before the copy below, so that the popup carries the coin text as that
      // call leaves it.
      _starterShopItem->CheckCoin();
      if (_starterText && _starterShopItem->_monCoinText) _starterText->SetText(_starterShopItem->_monCoinText->GetText());
    }
    return;
  }
  Open(_shopPopUp, "Open", true);
  ParentComponent* hub = HubOf(*this);
  // Without a shop manager the amount is 0, and the popup shows the same line as for a player who
  // bought nothing.
  const int best = hub && hub->_shopManager ? hub->_shopManager->_diaBuyCount : 0;
  ShowOnly(_shopPopUpExplain, ExplainOf(best));
}

void PopUpManager::VipPopUp() {
  Record("VipPopUp");
  Open(_vipPopUp, "Open", true);
}

void PopUpManager::MasterPopUp() {
  Record("MasterPopUp");
  Open(_masterPopUp, "Open", true);
}

void PopUpManager::GoblinePopUp(int num) {
  Record("GoblinePopUp", num);
  Open(_goblinePopUp, "Open", true);
  ShowOnly(_goblineSet, num);
  // Set 0 skips Init, so showing the goblin shop itself does not reset it.
  if (num != 0 && _goblineShop) _goblineShop->Init(false, true, true);
}

}  // namespace anvil
