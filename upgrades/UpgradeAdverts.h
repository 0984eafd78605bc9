#pragma once
#include <array>
#include <set>
#include <string_view>

#include "platform/Component.h"

namespace anvil {

class SkillOnOff;
class WarriorUpgrade;

// What an advert button of the upgrade offers gives: the event it is pressed with, the name it is logged
// with and the advert position it asks for.
struct UpgradeAdvert {
  int event;
  std::string_view logName;
  int position;
};

// The rewarded adverts of the upgrades: a free level of a row short of coins (button events 80..89) and
// the refill of a skill's cooldown (76..79). Each press logs its event and asks the channel for the
// advert; the reward is given when the advert was watched. While an advert of an event is pending, a
// second press of it asks for nothing, so one advert gives one level at most.
class UpgradeAdverts : public Component {
 public:
  static constexpr int FIRST_REFILL = 76;
  static constexpr int FIRST_FREE_LEVEL = 80;
  static constexpr int LAST_FREE_LEVEL = 89;

  UpgradeAdverts() { SetPhases(0); }

  // The advert button pressed with `event` (76..89); false when it is not one of them or still pending.
  bool AdvertButton(int event);
  // The table entry of `event`, or nullptr.
  static const UpgradeAdvert* Find(int event);
  // True while the advert of `event` has not answered.
  bool Pending(int event) const { return pending_.count(event) > 0; }

  // The row whose free level each of the events 80..89 gives.
  std::array<WarriorUpgrade*, 10> _freeLevelRows{};
  // The skill each of the events 76..79 refills.
  std::array<SkillOnOff*, 4> _refillSkills{};

 private:
  void Reward(int event, bool watched);
  std::set<int> pending_;
};

}  // namespace anvil
