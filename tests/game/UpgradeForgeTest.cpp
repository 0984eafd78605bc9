#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UpgradeHelpers.h"
#include "upgrades/Upgrade_InitTearUp.h"
#include "upgrades/Upgrade_MaxPut.h"
#include "upgrades/WarriorUpgrade_MakeTime.h"
#include "upgrades/WarriorUpgrade_SpeedMakeStar.h"

namespace anvil::test {
namespace {

class UpgradeForge : public UpgradeFixture {
 protected:
  int Stars(int kind) {
    int n = 0;
    for (auto* p : Pieces(kind)) n += p->tearLevel == 0 ? 1 : 0;
    return n;
  }
};

TEST_F(UpgradeForge, RaisingTheHelmsForgeTierClearsTheWeakerHelmsAndAnnouncesTheNewBest) {
  StartWith(0, 1e6, {{"MMTLv2", 2}, {"LC2", 4}, {"2FLv0", 1}, {"2FLv1", 2}, {"2FLv2", 2}, {"2FLv3", 1}});
  Settle();
  ASSERT_EQ(PieceCount(2), 4);
  Row("Up14").SetLevel(2);
  // A piece the player holds: the merge's way of taking pieces keeps the object alive, only put away.
  MouseEventEquip* held = Pieces(2)[0];
  Forget();
  ASSERT_TRUE(Buy("Up14"));
  EXPECT_EQ(equip(2)._defaultTearLevel, 3);
  // The new best helm stands at (0, -2.5), announced as the new best piece; tiers 1 and 2 are gone.
  EXPECT_EQ(equip(2)._maxMakeTearLevel, 3);
  EXPECT_EQ(Tiers(2), (std::multiset<int>{3}));
  EXPECT_EQ(gm().PutNum(2), 1);
  bool announced = false;
  for (const PopupRequest& r : Requests()) announced = announced || (r.name == "EquipPopUp" && r.number == 3);
  EXPECT_TRUE(announced);
  Vec2 at{};
  for (auto* p : Pieces(2)) at = p->gameObject().Position();
  EXPECT_FLOAT_EQ(at.x, 0.0f);
  EXPECT_FLOAT_EQ(at.y, -2.5f);
  EXPECT_FALSE(held->gameObject().ActiveSelf());
  // Forged pieces are of the new tier now (no star among them: that is a chance of its own).
  gm()._starRate = 0;
  gm().ClickBackBtn();
  gm().ClickEquipBtn(2);
  gm().SetMakeCount(5);
  gm().ClickMakeButton();
  Settle();
  EXPECT_EQ(Tiers(2), (std::multiset<int>{3, 3}));
  EXPECT_EQ(gm().PutNum(2), PieceCount(2));
  // A restart keeps the tier without touching the board.
  Restart();
  EXPECT_EQ(equip(2)._defaultTearLevel, 3);
  EXPECT_EQ(Tiers(2), (std::multiset<int>{3, 3}));
}

TEST_F(UpgradeForge, TheStarChancesHoldTheirLevelZeroFigureBeforeAnyLevelIsBought) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, SaveValue>> tags;
    int rate;
  };
  const std::vector<Case> cases = {
      {"never bought", {}, WarriorUpgrade_MakeStar::BASE_RATE},
      {"three levels of each", {{"Up8", 3}, {"Up9", 3}}, WarriorUpgrade_MakeStar::BASE_RATE + 3},
  };
  for (const Case& c : cases) {
    FreshGame(c.name[0] == 'n' ? "stars-none" : "stars-three");
    StartWith(0, 0, c.tags);
    EXPECT_EQ(gm()._starRate, c.rate) << c.name;
    for (int kind = 0; kind < 4; ++kind) EXPECT_EQ(equip(kind)._combineStarRate, c.rate) << c.name << ", kind " << kind;
  }
}

TEST_F(UpgradeForge, TabCapacityOpensAPocketColumnWhenTheColumnsAreFull) {
  StartWith(1e30, 0);
  auto& capacity = Row<Upgrade_MaxPut>("Up4");
  ASSERT_EQ(capacity._pocketPutNum, 20);
  EXPECT_FALSE(Object("Pocket2").ActiveSelf());
  ASSERT_TRUE(Buy("Up4"));
  EXPECT_EQ(gm()._maxPutNum, 21);
  EXPECT_EQ(gm()._maxPutNumText[0]->GetText(), "21");
  EXPECT_EQ(capacity._pocketCount, 2);
  EXPECT_TRUE(Object("Pocket2").ActiveSelf());
  EXPECT_FALSE(Object("Pocket3").ActiveSelf());
  for (int i = 0; i < 19; ++i) ASSERT_TRUE(Buy("Up4"));
  EXPECT_EQ(gm()._maxPutNum, 40);
  EXPECT_EQ(capacity._pocketCount, 2) << "no column until 41";
  ASSERT_TRUE(Buy("Up4"));
  EXPECT_EQ(capacity._pocketCount, 3);
  Frames(1);
  EXPECT_EQ(OnDisk().GetInt("BCN"), 3);
  Restart();
  EXPECT_EQ(Row<Upgrade_MaxPut>("Up4")._pocketCount, 3);
  EXPECT_TRUE(Object("Pocket3").ActiveSelf());
  EXPECT_EQ(gm()._maxPutNum, 41);
}

TEST_F(UpgradeForge, TheMeteorShowerRainsStarsAndLocksForAnHourAcrossARestart) {
  StartWith(0, 120);
  auto& shower = Row<WarriorUpgrade_SpeedMakeStar>("Up11");
  ASSERT_TRUE(Buy("Up11"));
  EXPECT_DOUBLE_EQ(gm().Diamond(), 70.0);
  EXPECT_FALSE(gm()._panel[PANEL_FORGE_UPGRADE]->ActiveSelf()) << "the panel closes for the shower";
  EXPECT_EQ(Events(), (std::vector<std::pair<std::string, std::string>>{{"Meteor_shower", ""}}));
  Frames(3 * 60);
  EXPECT_EQ(Stars(0), WarriorUpgrade_SpeedMakeStar::STARS);
  EXPECT_TRUE(shower.Locked());
  EXPECT_TRUE(shower._lockBtn->ActiveSelf());
  EXPECT_EQ(TextOf("Canvas/Panels/ForgeUpgradePanel/Rows/Up11/Up11BuyBtn/Price").GetText().substr(0, 4), "59:5");
  // A press meanwhile buys nothing.
  shower.CheckPrice();
  EXPECT_DOUBLE_EQ(gm().Diamond(), 70.0);
  // Twenty minutes later the game closes and starts again: forty minutes are left.
  Frames(20 * 60 * 60 - 3 * 60);
  const DateTime now = session_->Clock()->Now();
  engine().Quit();
  session_.reset();
  StartPlay(now);
  auto& again = Row<WarriorUpgrade_SpeedMakeStar>("Up11");
  EXPECT_NEAR(again._delayTime, 40.0f * 60.0f, 2.0f);
  EXPECT_TRUE(again._lockBtn->ActiveSelf());
  gm().GetItem(1);
  EXPECT_FALSE(Object("Up11BuyBtn").Find("Mark")->ActiveSelf()) << "no mark while locked";
  // After the lock the price comes back and, with 50 diamonds, the mark.
  Frames(40 * 60 * 60 + 60);
  EXPECT_FALSE(again.Locked());
  EXPECT_FALSE(again._lockBtn->ActiveSelf());
  EXPECT_EQ(TextOf("Canvas/Panels/ForgeUpgradePanel/Rows/Up11/Up11BuyBtn/Price").GetText(), "50");
  EXPECT_TRUE(Object("Up11BuyBtn").Find("Mark")->ActiveSelf());
}

}  // namespace
}  // namespace anvil::test
