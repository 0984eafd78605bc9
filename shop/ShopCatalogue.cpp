/*
 * Holds the fixed table of shop products and answers questions about it. The lookups by button and
 * by name scan the rows in order and return a pointer into the table, which stays valid for the
 * whole run, or nullptr when no row matches. The first match wins, so a new row needs a name and a
 * button number of its own.
 */
#include "shop/ShopCatalogue.h"

#include <array>

namespace anvil {
namespace {

using C = ShopCharge;
using G = ShopGrant;

// The beach pack is charged under the starter pack's code; a grant follows the product, never the code.
constexpr std::array<ShopProduct, 16> kCatalogue{{
    {"starterpack_tier8", 0, C::Charge, "jf0008", G::Starter, 0, false, "SpBuy"},
    {"gem_200_tier2", 1, C::Charge, "jf0001", G::Diamonds, 200, false, ""},
    {"gem_525_tier5", 2, C::Charge, "jf0002", G::Diamonds, 525, false, ""},
    {"gem_1100_tier10", 3, C::Charge, "jf0003", G::Diamonds, 1100, true, ""},
    {"gem_2300_tier20", 4, C::Charge, "jf0004", G::Diamonds, 2300, true, ""},
    {"gem_6000_tier50", 5, C::Charge, "jf0005", G::Diamonds, 6000, true, ""},
    {"gem_12500_tier60", 6, C::Charge, "jf0006", G::Diamonds, 12500, true, ""},
    {"vip30_tier25", 7, C::Offer, "jf0007", G::Vip, 0, false, ""},
    {"tier10_pack_tier7", 8, C::None, "", G::GoblinForest, 0, false, "FPACK"},
    {"buy_equipment_tier3", 9, C::None, "", G::GoblinEquip, 0, false, ""},
    {"tier17_pack_tier10", 10, C::Charge, "jf0008", G::GoblinBeach, 0, false, "BPACK"},
    {"masterpack_tier15", 11, C::Charge, "jf0009", G::Master, 0, false, "MsBuy"},
    {"tier25_pack_tier13", 12, C::None, "", G::GoblinDesert, 0, false, "DPACK"},
    {"limited_warrior_pack_tier15", 13, C::Charge, "jf0010", G::Warrior, 0, false, "Cat"},
    {"tier33_pack_tier14", 14, C::None, "", G::GoblinVolcano, 0, false, "VPACK"},
    {"gem_100_tier2", 15, C::Advert, "", G::FreeDiamonds, 30, false, ""},
}};

}  // namespace

std::span<const ShopProduct> ShopCatalogue() { return kCatalogue; }

const ShopProduct* ProductByButton(int button) {
  for (const ShopProduct& p : kCatalogue) {
    if (p.button == button) return &p;
  }
  return nullptr;
}

const ShopProduct* ProductByName(std::string_view name) {
  for (const ShopProduct& p : kCatalogue) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

bool GoblinPackForSale(int index) {
  // Listed in the order of the pack index. Index 1 is the beach pack, whose row has a channel
  // charge, so the answer is true; index 0 is the forest pack, whose row has none, so it is false.
  static constexpr std::array<ShopGrant, 4> kPacks = {G::GoblinForest, G::GoblinBeach, G::GoblinDesert, G::GoblinVolcano};
  // Checked before the cast, which would turn a negative index into a huge one.
  if (index < 0 || index >= static_cast<int>(kPacks.size())) return false;
  for (const ShopProduct& p : kCatalogue) {
    if (p.grant == kPacks[static_cast<size_t>(index)]) return p.charge != C::None;
  }
  return false;
}

}  // namespace anvil
