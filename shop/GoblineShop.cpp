/*
 * Runs the goblin's shop: it chooses an equipment kind, tier and price, shows them, takes payment
 * and places the goods on the board as bags from the object pool. The offer lives in `typeNum`,
 * `_makeTear` and `_price`, which the Goblin* methods fill, ShowOffer displays and Buy spends and
 * grants. `_buy` closes the offer after a purchase until Init is called with `first`. The numbered
 * packs and the special item skip payment here and go straight to the bags.
 */
#include "shop/GoblineShop.h"

#include <algorithm>
#include <cmath>

#include "board/BigNumber.h"
#include "board/BigNumberText.h"
#include "board/EquipStar.h"
#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "board/MouseEventEquip.h"
#include "board/ObjectPool.h"
#include "board/ParentComponent.h"
#include "board/WeaponBook.h"
#include "persistence/StarTable.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "shop/ShopManager.h"
#include "ui/PopUpManager.h"

namespace anvil {
namespace {

// Goblin bag tiers of GetShopItem by offer number (1 is the drawn piece).
constexpr std::array<int, 5> kItemTiers = {10, 0, 17, 25, 33};
// Tabs that goblin packs fill: weapons, shields, helms.
constexpr int kPackTabs = 3;

}  // namespace

// Draws from the up to 25 tiers ending at `top`, none below `lowest`; the further the drawn tier
// lies above the bottom, the higher the price. With top 3 and lowest 1 there are 3 candidates; a
// drawn row of 1 gives tier 2 and 2 steps, which costs 20 diamonds, or 240 coins when totalCoin is
// 1000 (1000 * 0.06 * 4).
std::optional<GoblinOffer> DrawGoblinOffer(const StarTable& table, int top, int lowest, bool diamonds, int roll,
                                           double totalCoin) {
  const int low = std::max(top < 25 ? 1 : top - 24, lowest);
  const int candidates = top - low + 1;
  // Happens when `lowest` is above `top`.
  if (candidates < 1) return std::nullopt;
  const std::optional<int> row = table.Draw(candidates, roll);
  if (!row) return std::nullopt;
  const int steps = candidates - *row;
  GoblinOffer offer;
  offer.tier = top - *row;
  offer.price = diamonds ? steps * 10.0 : std::nearbyint(totalCoin * 0.06 * std::pow(2.0, steps));
  return offer;
}

void GoblineShop::OnCreate() {
  // Climbs to the nearest ancestor with a ParentComponent and stops there. Just the empty
  // references are filled, so those already set are kept.
  for (GameObject* up = gameObject().Parent(); up; up = up->Parent()) {
    auto* hub = up->GetComponent<ParentComponent>();
    if (!hub) continue;
    if (!_gameManager) _gameManager = hub->_gameManager;
    if (!_popUpManager) _popUpManager = hub->_popUpManager;
    if (!_shopManager) _shopManager = hub->_shopManager;
    if (!_equipStar) _equipStar = hub->_equipStar;
    for (size_t k = 0; k < 4; ++k) {
      if (!_equipWeapon[k]) _equipWeapon[k] = hub->_equips[k];
      if (!_weaponBook[k]) _weaponBook[k] = hub->_weaponBook[k];
    }
    if (!_bigNumber) _bigNumber = up->GetComponent<BigNumber>();
    break;
  }
}

void GoblineShop::Init(bool check, bool priceBtn, bool first) {
  if (first) _buy = false;
  for (GameObject* o : _buyCheck) {
    if (o) o->SetActive(check);
  }
  // The parameter hides the member of the same name, hence `this->`.
  for (GameObject* o : this->priceBtn) {
    if (o) o->SetActive(priceBtn);
  }
}

void GoblineShop::GoblineEquipItemMoney(bool TenLv, int kind) {
  if (kind < 0 || kind > 3 || !_equipWeapon[static_cast<size_t>(kind)]) {
    Log::Warning("goblin shop: no equipment kind " + std::to_string(kind));
    return;
  }
  const EquipWeapon& equip = *_equipWeapon[static_cast<size_t>(kind)];
  typeNum = kind;
  // One tier below the best made so far, but at least 1; the clamp then keeps the fixed tier 10
  // within what this kind has. With a `_maxTearLevel` of 8, TenLv gives 8.
  _makeTear = TenLv ? 10 : std::max(equip._maxMakeTearLevel - 1, 1);
  _makeTear = std::clamp(_makeTear, 1, equip._maxTearLevel);
  ShowOffer();
}

void GoblineShop::GoblineItems(bool diaItem, bool num1, int kind) {
  Engine& engine = GetEngine();
  const int t = num1 ? kind : engine.Rand().Range(0, 4);
  if (t < 0 || t > 3 || !_equipWeapon[static_cast<size_t>(t)]) {
    Log::Warning("goblin shop: no equipment kind " + std::to_string(t));
    return;
  }
  const EquipWeapon& equip = *_equipWeapon[static_cast<size_t>(t)];
  const int roll = diaItem ? engine.Rand().Range(1, 1001) : engine.Rand().Range(1, StarTable::ROLL_MAX + 1);
  const StarTable* table = engine.Service<StarTable>();
  if (!table) return;
  const double totalCoin = _gameManager ? _gameManager->_totalCoin : 0.0;
  const auto offer =
      DrawGoblinOffer(*table, equip._maxMakeTearLevel, equip._defaultTearLevel, diaItem, roll, totalCoin);
  if (!offer) return;
  // The offer's fields change from here on, after the checks and the draw have succeeded, so a
  // failed draw leaves the previous offer whole.
  typeNum = t;
  _makeTear = offer->tier;
  _price = offer->price;
  _diamondPrice = diaItem;
  ShowOffer();
}

void GoblineShop::ShowOffer() {
  if (_priceText) {
    _priceText->SetText(_bigNumber ? _bigNumber->ChangeBigNumber(_price) : FormatBigNumber(_price));
  }
  const WeaponBook* book = typeNum >= 0 && typeNum < 4 ? _weaponBook[static_cast<size_t>(typeNum)] : nullptr;
  // Tiers count from 1 and the book's images from 0: tier 10 shows image 9. A tier with no image
  // leaves the old sprite.
  const size_t entry = static_cast<size_t>(std::max(_makeTear - 1, 0));
  if (_itemImage && book && entry < book->_image.size() && book->_image[entry]) {
    _itemImage->SetSprite(book->_image[entry]->Sprite());
  }
}

void GoblineShop::ClickBuyItemDia() { Buy(true); }

void GoblineShop::ClickBuyItemCoin() { Buy(false); }

void GoblineShop::Buy(bool diamonds) {
  // A second click after a purchase ends here, so one offer is paid for once.
  if (_buy || !_gameManager) return;
  const bool paid = diamonds ? _gameManager->SpendDiamond(_price) : _gameManager->SpendCoin(_price);
  if (!paid) {
    // The goblin's own caution: 0 coins, 1 diamonds.
    if (_popUpManager) _popUpManager->GoblineCautionPopUp(diamonds ? 1 : 0);
    return;
  }
  if (diamonds) {
    _gameManager->SaveDiamond();
  } else {
    _gameManager->SaveCoin();
  }
  _buy = true;
  // Places the drawn piece and, through Init, shows the bought marks and hides the price buttons.
  // Init gets `first` false there, so `_buy` stays set.
  GetShopItem(1);
  if (_shopManager) _shopManager->SaveGrant();
}

// Offer 1 places one bag of the drawn kind and tier; 0, 2, 3 and 4 each drop a pack of tier 10,
// 17, 25 or 33. The table's entry for 1 is a placeholder that is not read.
void GoblineShop::GetShopItem(int num) {
  if (num < 0 || num >= static_cast<int>(kItemTiers.size())) {
    Log::Warning("goblin shop: no item " + std::to_string(num));
    return;
  }
  if (num == 1) {
    if (typeNum >= 0 && typeNum < 4 && _gameManager) {
      StartObjPool(_gameManager->_tapForder[static_cast<size_t>(typeNum)], _makeTear);
    }
  } else {
    DropBags(kItemTiers[static_cast<size_t>(num)]);
  }
  Init(true, false, false);
}

void GoblineShop::GetShopSpecialItem() { DropBags(MASTER_BAG_TIER); }

// A pack is three bags of the same tier, one in each of the first three tabs.
void GoblineShop::DropBags(int tier) {
  if (!_gameManager) return;
  for (int tab = 0; tab < kPackTabs; ++tab) StartObjPool(_gameManager->_tapForder[static_cast<size_t>(tab)], tier);
}

// Gives the placed bag, or nullptr when the pool, the prefab or the tab is absent or the pool
// yields no object.
GameObject* GoblineShop::StartObjPool(GameObject* parentPos, int lv) {
  CObjectPool* pool = CObjectPool::current;
  if (!pool || !_gameManager || !_gameManager->_goblineBagPrefab || !parentPos) {
    Log::Warning("goblin shop: no goblin bag to place");
    return nullptr;
  }
  GameObject* bag = pool->GetObject(*_gameManager->_goblineBagPrefab);
  if (!bag) return nullptr;
  if (auto* gob = bag->GetComponent<MouseEventGobline>()) gob->SetTier(std::max(lv, 1));
  const Vec2 at = _gameManager->RandomLandingPoint();
  bag->SetParent(parentPos);
  bag->SetPosition(at);
  // Switched on last, once its tier, parent and landing point are set.
  bag->SetActive(true);
  return bag;
}

}  // namespace anvil
