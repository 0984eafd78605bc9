#pragma once
#include <array>

#include "platform/Component.h"

namespace anvil {

class AdvertAllowance;
class SkillOnOff;
class WarriorUpgrade;

// The rewards of the upgrades' adverts: a free level of a row short of coins (button events 80..89) and
// the refill of a skill's cooldown (76..79). The button dispatcher asks for the advert, one at a time, and
// hands its result here.
class UpgradeAdverts : public Component {
 public:
  static constexpr int FIRST_REFILL = 76;
  static constexpr int FIRST_FREE_LEVEL = 80;
  static constexpr int LAST_FREE_LEVEL = 89;

  UpgradeAdverts() { SetPhases(0); }

  // The advert of button event `event` ended: when it was watched, the row's free level or the skill's
  // refill. A row at its maximum by then gets nothing, and so does a free level beyond today's allowance.
  void Reward(int event, bool watched);

  // The row whose free level each of the events 80..89 gives.
  std::array<WarriorUpgrade*, 10> _freeLevelRows{};
  // The daily allowance of the free levels.
  AdvertAllowance* _allowance = nullptr;
  // The skill each of the events 76..79 refills.
  std::array<SkillOnOff*, 4> _refillSkills{};
};

}  // namespace anvil
