#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "UpgradeHelpers.h"
#include "combat/Generator.h"
#include "combat/PlayerWpState.h"
#include "upgrades/WarriorUpgrade_Level.h"

namespace anvil::test {
namespace {

class UpgradeArtifact : public UpgradeFixture {
 protected:
  // The index of every artifact raised by `draws` chest openings, paid from a large stock of diamonds.
  std::multiset<int> Draw(int draws) {
    // A multiset keeps repeats, so its size is the number of raises and its first element the
    // lowest index raised.
    std::multiset<int> raised;
    ArtifactManager& chest = Chest();
    for (int i = 0; i < draws; ++i) {
      // The raised artifact is found by comparing levels before and after the opening. An opening
      // that raised two would add two entries and break the count the caller checks.
      std::vector<int> before;
      for (Artifact_03* a : chest._artifacts) before.push_back(a->_curLevel);
      chest.CheckPrice();
      for (size_t k = 0; k < before.size(); ++k) {
        if (chest._artifacts[k]->_curLevel != before[k]) raised.insert(static_cast<int>(k));
      }
    }
    return raised;
  }
  // Every artifact back to level 0.
  void ResetArtifacts() {
    for (Artifact_03* a : Chest()._artifacts) a->SetLevel(0);
  }
};

TEST_F(UpgradeArtifact, TheChestDrawsOnlyWhatTheWarriorLevelAdmits) {
  StartWith(0, 1e6);
  struct Case {
    int warriorLevel;
    int lowest;
  };
  // The levels stand on both sides of each step: index 1 opens at 25 and index 0 at 75.
  for (const Case& c : {Case{24, 3}, Case{25, 1}, Case{74, 1}, Case{75, 0}}) {
    SCOPED_TRACE("warrior level " + std::to_string(c.warriorLevel));
    // Levels gained in the previous case are cleared, so artifacts do not fill up and drop out of
    // the draw as the cases go on.
    ResetArtifacts();
    Row("WUp0").SetLevel(c.warriorLevel);
    EXPECT_EQ(Chest().LowestIndex(), c.lowest);
    // The draw is random; 200 openings are there to let the lowest admitted index come up at least
    // once, which is checked below.
    const std::multiset<int> raised = Draw(200);
    ASSERT_EQ(raised.size(), 200u) << "every opening raises one artifact";
    EXPECT_GE(*raised.begin(), c.lowest);
    EXPECT_EQ(*raised.begin(), c.lowest) << "the lowest admitted one comes out too";
  }
  // Four cases of 200 openings at 15 diamonds cost 12000.
  EXPECT_DOUBLE_EQ(gm().Diamond(), 1e6 - 4 * 200 * 15.0);
}

TEST_F(UpgradeArtifact, WithOneAdmittedArtifactLeftEachOpeningRaisesIt) {
  StartWith(0, 1e6);
  ArtifactManager& chest = Chest();
  for (size_t i = 0; i < chest._artifacts.size(); ++i) {
    // Index 7 is admitted even at warrior level 0, which starts from index 3, so it is the only
    // one the chest can still raise.
    if (i != 7) chest._artifacts[i]->SetLevel(chest._artifacts[i]->_maxLevel);
  }
  Artifact_03& last = *chest._artifacts[7];
  ASSERT_EQ(last._curLevel, 0);
  // Drops what the setup has recorded, so the exact lists below hold the three openings alone.
  Forget();
  for (int i = 0; i < 3; ++i) chest.CheckPrice();
  EXPECT_EQ(last._curLevel, 3);
  std::vector<std::pair<std::string, int>> asked;
  for (const PopupRequest& r : Requests()) asked.emplace_back(r.name, r.number);
  // One popup for each opening, with -1 as its number.
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, int>>(3, {"ArtifactPopUp", -1})));
  EXPECT_EQ(popups()._artifactTitleText->GetText(), last._name->GetText());
  EXPECT_EQ(popups()._artifactImage->Sprite(), last._image->Sprite());
  EXPECT_EQ(Events(), (std::vector<std::pair<std::string, std::string>>(3, {"Treasur_chest_button", ""})));
}

TEST_F(UpgradeArtifact, AChestWithNothingAdmittedLeftRefusesBeforePayingAndSaysWhy) {
  StartWith(0, 100);
  ArtifactManager& chest = Chest();
  // Warrior level 0 admits from index 3; all those are at their maximum, the first three are not.
  for (size_t i = 3; i < chest._artifacts.size(); ++i) chest._artifacts[i]->SetLevel(chest._artifacts[i]->_maxLevel);
  Forget();
  chest.CheckPrice();
  EXPECT_DOUBLE_EQ(gm().Diamond(), 100.0) << "nothing paid";
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(chest._artifacts[i]->_curLevel, 0);
  EXPECT_EQ(Events(), (std::vector<std::pair<std::string, std::string>>{{"Treasur_chest_button", ""}}));
  const std::vector<PopupRequest> told = Requests();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told.front().name, "CautionPopUp");
  EXPECT_EQ(told.front().number, CAUTION_CHEST_NEEDS_LEVEL);
  // The warrior can still reach the level that admits them: no "Max", the button stays.
  chest.MaxLevelCheck();
  EXPECT_NE(chest._priceText->GetText(), "Max");
  EXPECT_TRUE(chest._priceBtn->Interactable());
  // Short of diamonds: caution 1, and the press is still logged.
  Row("WUp0").SetLevel(80);
  gm().SetDiamond(10);
  Forget();
  chest.CheckPrice();
  EXPECT_EQ(Requests().front().number, CAUTION_NOT_ENOUGH_DIAMONDS);
  EXPECT_EQ(Events().size(), 1u);
  // All at the maximum: the chest shows "Max" and its button can no longer be pressed.
  for (size_t i = 0; i < 3; ++i) chest._artifacts[i]->SetLevel(chest._artifacts[i]->_maxLevel);
  chest.MaxLevelCheck();
  EXPECT_EQ(chest._priceText->GetText(), "Max");
  EXPECT_FALSE(chest._priceBtn->Interactable());
}

TEST_F(UpgradeArtifact, TheBoardArtifactsRaiseTheirFigureWithThePiecesOnTheBoard) {
  // Four pieces of the kind on its board (tiers 3, 3, 2, 2): the artifact adds a share of the three below
  // the best to the figure it is named after, and the other board artifact's figure stays as it was.
  struct Case {
    const char* key;
    int kind;
    std::function<double()> figure;
  };
  const std::vector<Case> cases = {
      {"Ar7", 0, [&] { return player()._totalDamage; }},  // the sword rack: the warrior's damage
      {"Ar8", 1, [&] { return player()._hp; }},           // the shield wall: the hit points
  };
  for (const Case& c : cases) {
    const std::string k = std::to_string(c.kind);
    FreshGame(std::string("board-") + c.key);
    StartWith(0, 0, {{"MMTLv" + k, 3}, {"LC" + k, 4}, {k + "FLv0", 3}, {k + "FLv1", 3}, {k + "FLv2", 2}, {k + "FLv3", 2}});
    Settle();
    std::vector<double> seen;
    for (int level : {0, 10, 30}) {
      Artifact(c.key).SetLevel(level);
      seen.push_back(c.figure());
    }
    EXPECT_LT(seen[0], seen[1]) << c.key;
    EXPECT_LT(seen[1], seen[2]) << c.key;
    Artifact(c.key).SetLevel(0);
    EXPECT_DOUBLE_EQ(c.figure(), seen[0]) << c.key << ": back at level 0, the artifact adds nothing";
  }
}

TEST_F(UpgradeArtifact, EachArtifactWritesItsFigure) {
  StartWith(0, 0);
  PlayerState& p = player();
  GameManager& m = gm();
  Generator& g = Get<Generator>("Main/Generator");
  struct Case {
    const char* key;
    int level;
    std::function<bool()> holds;
  };
  const std::vector<Case> cases = {
      {"Ar0", 5, [&] { return m._makeFastRateArt[1] == 10; }},
      {"Ar1", 4, [&] { return p._doubleAttackRate == 4; }},
      {"Ar2", 10, [&] { return m._anvilSkillTime == 204.0f; }},
      {"Ar3", 7, [&] { return g._crazyModeRate == 7; }},
      {"Ar4", 3, [&] { return equip(0)._playerWpState->_artifactBonus[1] == 3.0; }},
      {"Ar5", 2, [&] { return p._crazyModeTime == 17.0f; }},
      {"Ar6", 2, [&] { return p._crazyModeDmgRate == 20; }},
      {"Ar7", 2, [&] { return equip(0)._playerWpState->_artifactBonus[2] == 20.0 && equip(0)._playerWpState->_artifact; }},
      {"Ar8", 2, [&] { return equip(1)._playerWpState->_artifactBonus[1] == 20.0 && equip(1)._playerWpState->_artifact; }},
      {"Ar9", 2, [&] { return equip(2)._playerWpState->_artifactBonus[0] == 20.0; }},
      {"Ar11", 3, [&] { return g._artifactBonus == 6.0f; }},
      {"Ar12", 4, [&] { return p._attackSpeedRate[1] == 4.0f; }},
      {"Ar13", 4, [&] { return m._getCoinRate[1] == 20; }},
      {"Ar14", 4, [&] { return p._moveSpeedRate[1] == 4.0f; }},
      {"Ar15", 4, [&] { return p._criticalRate[1] == 4; }},
      {"Ar16", 4, [&] { return stars()._bonusStar[1] == 4; }},
      {"Ar17", 4, [&] { return m._makeFastRateArt[0] == 8; }},
      {"Ar18", 4, [&] { return p._lightningRate == 54; }},
      {"Ar19", 4, [&] { return m._artifactSpeed == 2.0f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Artifact(c.key).SetLevel(c.level);
    EXPECT_TRUE(c.holds());
  }
  // The float texts and the "Max" of the level.
  Artifact_03& anvil = Artifact("Ar2");
  EXPECT_EQ(anvil._curInfoText->GetText(), "204s");
  EXPECT_EQ(anvil._nextInfoText->GetText(), "206.4s");
  anvil.SetLevel(anvil._maxLevel);
  EXPECT_EQ(anvil._curLevelText->GetText(), "Max");
  EXPECT_FALSE(anvil._curInfoText->Enabled());
  EXPECT_EQ(anvil._nextInfoText->GetText(), "300s");
  EXPECT_EQ(Artifact("Ar0")._nextInfoText->GetText(), "0.6%") << "two decimals for the forge slots";
}

}  // namespace
}  // namespace anvil::test
