#pragma once
#include <span>
#include <string_view>

namespace anvil {

// How a shop button is paid.
enum class ShopCharge {
  None,     // the button only records the product name
  Charge,   // a channel payment of the product code
  Offer,    // a channel subscription payment of the product code
  Advert,   // a rewarded advert
};

// What a product grants when paid for.
enum class ShopGrant { Starter, Diamonds, Vip, GoblinForest, GoblinEquip, GoblinBeach, Master, GoblinDesert, Warrior, GoblinVolcano, FreeDiamonds };

// One product of the shop: its name, the shop button that buys it, how it is paid and what it grants.
struct ShopProduct {
  std::string_view name;
  int button;
  ShopCharge charge;
  std::string_view code;  // the channel product code; empty when none
  ShopGrant grant;
  int diamonds;           // diamonds granted (diamond packs and the free advert)
  bool bestPack;          // the pack raises the best diamond pack bought
  std::string_view ownedTag;  // save tag of a one-time pack once owned; empty for what can be bought again
};

// Rewarded advert position of the free diamonds.
inline constexpr int FREE_DIAMOND_ADVERT_POSITION = 15;

// The catalogue, in button order.
std::span<const ShopProduct> ShopCatalogue();
// The product of a shop button; nullptr for a number no button has.
const ShopProduct* ProductByButton(int button);
// The product of a name; nullptr for a name outside the catalogue.
const ShopProduct* ProductByName(std::string_view name);
// True when goblin pack `index` (0 forest, 1 beach, 2 desert, 3 volcano) can be paid for: a pack whose
// button asks the channel for nothing is not offered.
bool GoblinPackForSale(int index);

}  // namespace anvil
