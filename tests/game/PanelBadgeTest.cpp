#include <gtest/gtest.h>

#include "BoardHelpers.h"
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

}  // namespace
}  // namespace anvil::test
