#pragma once
#include "app/cli/CliCommands.h"

namespace anvil {

// Each subsystem's part of the headless driver: its `state` keys, its `log` lines, its commands and its
// `set` helpers, in a file of its own (StateBoard.cpp, StateCombat.cpp, ...). A new part is declared here
// and added in AddCliParts.

// The driver's own commands: time, touches, lifecycle, objects, number texts.
void AddCoreCliPart(CliCommands& commands);
// The forge board: currencies, makes, tabs, pockets, pieces, equipment tiers.
void AddBoardCliPart(CliCommands& commands);
// The fight: the warrior, the stage, the monster on the strip.
void AddCombatCliPart(CliCommands& commands);
// Popups and the channel: open popups, popups asked for, channel calls.
void AddPopupCliPart(CliCommands& commands);

// The intro and first-run scenes, the language and the device services: notifications, addresses, sounds.
void AddIntroCliPart(CliCommands& commands);
// The options and the button dispatcher: `press N`.
void AddUiCliPart(CliCommands& commands);

// The shop: payer, packs, the three clocks, the goblin shop, the boosts; `buy` and `channel`.
void AddShopCliPart(CliCommands& commands);

// The upgrades: every row, artifact and skill with its level and price (`upgrades`), `set level`.
void AddUpgradeCliPart(CliCommands& commands);
// The backend: the `online` state, backend requests in `log`, `net wait`, `set identity`.
void AddOnlineCliPart(CliCommands& commands);
// The reward layer: advert state, stork and goblin, gift cards, slot machine, offline earnings; the
// adverts asked for in `log`.
void AddRewardsCliPart(CliCommands& commands);

// Adds every part, in order.
void AddCliParts(CliCommands& commands);

}  // namespace anvil
