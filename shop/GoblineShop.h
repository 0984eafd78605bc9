#pragma once
#include <array>
#include <optional>
#include <vector>

#include "platform/Component.h"

namespace anvil {

class BigNumber;
class EquipStar;
class EquipWeapon;
class GameManager;
class GameObject;
class Image;
class PopUpManager;
class ShopManager;
class StarTable;
class Text;
class WeaponBook;

// A goblin offer: the tier of the piece and its price (diamonds or coins).
struct GoblinOffer {
  int tier = 1;
  double price = 0.0;
};

// The offer a roll draws for a kind whose highest forged tier is `top` and lowest tier `lowest`: the
// candidates are at most 25 tiers from `top` down (never below `lowest`), the star table picks the row
// for `roll` (1..1000 for a diamond offer, 1..1000000 for coins), the tier is `top` − row, and the price
// grows with the tiers above the lowest candidate: 10 diamonds each, or `totalCoin` × 0.06 × 2^steps
// coins. Nullopt when no row reaches the roll.
std::optional<GoblinOffer> DrawGoblinOffer(const StarTable& table, int top, int lowest, bool diamonds, int roll,
                                           double totalCoin);

// One offer of the goblin shop: a piece of equipment of a drawn tier, sold for diamonds or coins and
// dropped on the board as a goblin bag. The same component drops the bags of the goblin packs and of the
// master pack.
class GoblineShop : public Component {
 public:
  GoblineShop() { SetPhases(0); }

  // Resets the offer's look: `first` makes it buyable again; the bought marks are shown when `check`,
  // the price buttons when `priceBtn`.
  void Init(bool check, bool priceBtn, bool first);
  // The equipment offer: tier 10 of kind `typeNum` when `TenLv`, else one tier below its highest forged;
  // the price is the scene's.
  void GoblineEquipItemMoney(bool TenLv, int typeNum);
  // Draws a new offer from the star table: of kind `typeNum` when `num1`, else a drawn kind; priced in
  // diamonds when `diaItem`, else in coins.
  void GoblineItems(bool diaItem, bool num1, int typeNum);
  // The buy buttons: ignored once bought; without enough diamonds or coins the goblin caution 1 or 0;
  // else paid, the bag dropped and everything saved at once.
  void ClickBuyItemDia();
  void ClickBuyItemCoin();
  // Drops what the offer sells: 0, 2, 3, 4 three bags of tier 10, 17, 25, 33 (one per tab of weapons,
  // shields and helms); 1 one bag of the offered tier in its kind's tab.
  void GetShopItem(int num);
  // The master pack: three bags of tier 40.
  void GetShopSpecialItem();
  // Places a pooled goblin bag of tier `lv` at a random point of the landing area under `parentPos`.
  GameObject* StartObjPool(GameObject* parentPos, int lv);

  // True once the offer was bought (until the shop is reset).
  bool Bought() const { return _buy; }

  // Peers (from the parent's hub and the scene).
  GameManager* _gameManager = nullptr;
  PopUpManager* _popUpManager = nullptr;
  BigNumber* _bigNumber = nullptr;
  ShopManager* _shopManager = nullptr;
  std::array<EquipWeapon*, 4> _equipWeapon{};
  std::array<WeaponBook*, 4> _weaponBook{};
  EquipStar* _equipStar = nullptr;
  std::vector<GameObject*> _buyCheck;
  std::vector<GameObject*> priceBtn;
  Text* _priceText = nullptr;
  Image* _itemImage = nullptr;
  double _price = 0.0;
  // The offer is priced in diamonds (else in coins).
  bool _diamondPrice = true;
  int typeNum = 0;
  int _makeTear = 1;
  bool _buy = false;

  // Tier of the bags of the master pack.
  static constexpr int MASTER_BAG_TIER = 40;

 protected:
  void OnCreate() override;

 private:
  void Buy(bool diamonds);
  void ShowOffer();
  void DropBags(int tier);
};

}  // namespace anvil
