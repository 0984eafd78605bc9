/*
 * Turns the event number of a finished advert into its reward, a free level or a skill refill; an
 * unwatched advert gives nothing.
 */
#include "upgrades/UpgradeAdverts.h"

#include "platform/Log.h"
#include "rewards/AdvertAllowance.h"
#include "upgrades/SkillOnOff.h"
#include "upgrades/WarriorUpgrade.h"

namespace anvil {

void UpgradeAdverts::Reward(int event, bool watched) {
  if (!watched) return;
  if (event >= FIRST_FREE_LEVEL && event <= LAST_FREE_LEVEL) {
    if (_allowance && !_allowance->Take(FreeAdvert::Levels)) return;
    // Event 83 gives index 83 - 80 = 3; an empty slot is skipped.
    if (WarriorUpgrade* row = _freeLevelRows[static_cast<size_t>(event - FIRST_FREE_LEVEL)]) row->FreeUpLevel();
    return;
  }
  if (event >= FIRST_REFILL && event < FIRST_FREE_LEVEL) {
    if (SkillOnOff* skill = _refillSkills[static_cast<size_t>(event - FIRST_REFILL)]) skill->ReStart();
    return;
  }
  Log::Warning("advert event " + std::to_string(event) + " is not an upgrade's");
}

}  // namespace anvil
