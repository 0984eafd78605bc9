#include <gtest/gtest.h>

#include <string>

#include "BoardHelpers.h"
#include "board/BigNumber.h"
#include "upgrades/WarriorUpgrade.h"
#include "board/MainPanels.h"
#include "combat/StageManager.h"

namespace anvil::test {
namespace {

class PanelBadges : public BoardFixture {};

// A chapter unlocked lights the map's badge, on the map button of the "more" menu and on the "more" button
// itself, and nothing on the warrior-upgrade button.
TEST_F(PanelBadges, TheMapsBadgeLightsTheMapButton) {
  StartPastGuide({{KIND_WEAPON, 20}, {KIND_SHIELD, 20}, {KIND_HELM, 20}});
  stages()._unlockWarriorLv.fill(0);
  stages().CheckMapLevel();
  ASSERT_TRUE(gm()._markOn[BADGE_MAP]);
  GameObject* mapBadge = scene().Find("Canvas/MoreMenu/MapBtn/Mark");
  ASSERT_NE(mapBadge, nullptr) << "the map button carries the map's badge";
  EXPECT_TRUE(mapBadge->ActiveSelf());
  EXPECT_TRUE(gm()._moreMark->ActiveSelf());
  GameObject* upgradeBadge = scene().Find("Canvas/Hud/UpBtnPanel/WarriorBtn/Mark");
  EXPECT_TRUE(upgradeBadge == nullptr || !upgradeBadge->ActiveSelf()) << "the warrior-upgrade button stays dark";
}

// The page badges: the forge button's while a forge row can be bought, the warrior button's while a
// warrior row can, and the shop button's with more than a thousand diamonds.
TEST_F(PanelBadges, TheUpgradePagesAndTheDiamondsLightTheirButtons) {
  StartPastGuide();
  GameObject* forge = scene().Find("Canvas/Hud/UpBtnPanel/ForgeBtn/PageMark");
  GameObject* warrior = scene().Find("Canvas/Hud/UpBtnPanel/WarriorBtn/PageMark");
  GameObject* special = scene().Find("Canvas/Hud/UpBtnPanel/ShopBtn/SpecialMark");
  ASSERT_NE(forge, nullptr);
  ASSERT_NE(warrior, nullptr);
  ASSERT_NE(special, nullptr);
  BigNumber& numbers = Get<BigNumber>("Main");
  auto refresh = [&numbers](double coins, double diamonds) {
    GameManager& m = *numbers._gameManager;
    m.SetCoin(coins);
    m.SetDiamond(diamonds);
    numbers.ChangeBigNumber(0);  // every formatted number refreshes the badges
  };
  refresh(1e12, 1000);
  EXPECT_TRUE(forge->ActiveSelf());
  EXPECT_TRUE(warrior->ActiveSelf());
  EXPECT_FALSE(special->ActiveSelf()) << "1000 diamonds are not more than a thousand";
  refresh(1e12, 1000.5);
  EXPECT_TRUE(special->ActiveSelf());
  // Only the forge rows left to buy: the warrior page goes dark; nothing left: both do.
  for (WarriorUpgrade* row : numbers._warriorUpgrade) {
    if (row->_saveName == "WUp") row->SetLevel(row->MaxLevel());
  }
  refresh(1e12, 0);
  EXPECT_TRUE(forge->ActiveSelf());
  EXPECT_FALSE(warrior->ActiveSelf());
  EXPECT_FALSE(special->ActiveSelf());
  for (WarriorUpgrade* row : numbers._warriorUpgrade) row->SetLevel(row->MaxLevel());
  refresh(1e12, 0);
  EXPECT_FALSE(forge->ActiveSelf());
  EXPECT_FALSE(warrior->ActiveSelf());
}
}  // namespace
}  // namespace anvil::test
