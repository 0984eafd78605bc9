#pragma once

namespace anvil {

// The main panels opened from the bottom bar and its "more" menu (GameManager::_panel), by index.
enum MainPanel : int {
  PANEL_WARRIOR_UPGRADE = 0,
  PANEL_FORGE_UPGRADE = 1,
  PANEL_SKILL = 2,
  PANEL_ARTIFACT = 3,
  PANEL_SHOP = 4,
  PANEL_MAP = 5,
  PANEL_BOOK = 6,
  PANEL_RANKING = 7,
  PANEL_OPTION = 8,
  PANEL_WARRIOR = 9,
};
// How many main panels there are.
inline constexpr int PANEL_COUNT = 10;

// The badges of the panel buttons (GameManager::_marks and _markOn), by index.
enum PanelBadge : int {
  BADGE_MAP = 0,      // a chapter or the dungeon was unlocked
  BADGE_WARRIOR = 2,  // a warrior was bought and waits to be seen on the warrior panel
};

}  // namespace anvil
