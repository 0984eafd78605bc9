#pragma once
#include <array>
#include <vector>

#include "platform/Component.h"
#include "rewards/Ad_MakeDouble.h"

namespace anvil {

class BuffOnOff;

// The advert and reward manager of the main scene. It holds the boosts of both kinds, indexed by
// BoostKind, and what the shop sold that changes the offers of the stork and the goblin: the goblin
// packs and the master pack owned.
class AdManager : public Component {
 public:
  AdManager() { SetPhases(0); }

  // The advert boosts and the shop boosts, by kind (scene).
  std::array<Ad_MakeDouble*, BOOST_KIND_COUNT> _ad_MakeDouble{};
  std::array<Ad_MakeDouble*, BOOST_KIND_COUNT> _shop_MakeDouble{};
  // The advert boosts' icons, by kind (scene).
  std::array<BuffOnOff*, BOOST_KIND_COUNT> _buffOnOff{};
  // Goblin packs owned: 0 forest, 1 beach, 2 desert, 3 volcano (set by the shop).
  std::vector<bool> _goblinSetBuy = std::vector<bool>(4, false);
  // The master pack counts as owned (set by the shop).
  bool _masterBuy = false;
  // Rewarded adverts watched (the ranking's eligibility reads it).
  int _adViewCount = 0;
};

}  // namespace anvil
