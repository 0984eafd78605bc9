/*
 * Runs each subsystem's registration in a fixed order, which `help` and the `state` and `log`
 * sections then follow.
 */
#include "app/cli/CliParts.h"

namespace anvil {

void AddCliParts(CliCommands& commands) {
  AddCoreCliPart(commands);
  AddBoardCliPart(commands);
  AddCombatCliPart(commands);
  AddPopupCliPart(commands);
  AddIntroCliPart(commands);
  AddShopCliPart(commands);
  AddRewardsCliPart(commands);
  AddUiCliPart(commands);
  AddUpgradeCliPart(commands);
  AddOnlineCliPart(commands);
}

}  // namespace anvil
