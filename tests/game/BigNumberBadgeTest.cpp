#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlaySceneFixture.h"
#include "upgrades/WarriorUpgrade_Int.h"

namespace anvil {
namespace {

// An upgrade row whose badge state is fixed by the test; it notes each time it is asked.
class FixedRow : public WarriorUpgrade {
 public:
  void CheckUpMark() override {
    if (asked) asked->push_back(gameObject().Name());
    _isMark = mark;
    _isMax = max;
  }
  bool mark = false;
  bool max = false;
  std::vector<std::string>* asked = nullptr;
};

// The formatter of the real main scene with three badges and rows added by the test.
class BigNumberBadgeTest : public test::PlaySceneFixture {
 protected:
  void SetUp() override {
    PlaySceneFixture::SetUp();
    StartPastGuide();
    GameManager& m = gm();
    GameObject& badges = scene().CreateObject("Badges");
    m._fatherMark_1 = &badges.CreateChild("FatherMark1");
    m._fatherMark_2 = &badges.CreateChild("FatherMark2");
    m._specailMark = &badges.CreateChild("SpecialMark");
    rows_ = &scene().CreateObject("Rows");
  }

  struct Row {
    std::string saveName;
    bool mark;
    bool max;
  };
  // Replaces the formatter's rows by fixed rows named Row0, Row1, ...
  void SetRows(const std::vector<Row>& rows) {
    std::vector<WarriorUpgrade*> list;
    for (size_t i = 0; i < rows.size(); ++i) {
      auto& row = rows_->CreateChild("Row" + std::to_string(next_++)).AddComponent<FixedRow>();
      row._saveName = rows[i].saveName;
      row.mark = rows[i].mark;
      row.max = rows[i].max;
      row.asked = &asked_;
      list.push_back(&row);
    }
    bigNumber()._warriorUpgrade = list;
  }
  std::vector<bool> Badges() {
    GameManager& m = gm();
    return {m._fatherMark_1->ActiveSelf(), m._fatherMark_2->ActiveSelf(), m._specailMark->ActiveSelf()};
  }
  void SetBadges(std::vector<bool> shown) {
    GameManager& m = gm();
    m._fatherMark_1->SetActive(shown[0]);
    m._fatherMark_2->SetActive(shown[1]);
    m._specailMark->SetActive(shown[2]);
  }

  GameObject* rows_ = nullptr;
  std::vector<std::string> asked_;
  int next_ = 0;
};

TEST_F(BigNumberBadgeTest, WithoutUpgradeRowsTheBadgesAreLeftAsTheyAre) {
  struct Case {
    std::vector<bool> badges;
    double diamond;  // would flip the special badge if it were refreshed
  };
  bigNumber()._warriorUpgrade.clear();
  for (const Case& c : {Case{{true, false, true}, 0.0}, Case{{false, true, false}, 5000.0}}) {
    SetBadges(c.badges);
    gm().SetDiamond(c.diamond);
    EXPECT_EQ(bigNumber().ChangeBigNumber(1234.0), "1.23 A");
    EXPECT_EQ(Badges(), c.badges);
  }
}

TEST_F(BigNumberBadgeTest, TheSpecialBadgeIsShownAboveOneThousandDiamonds) {
  struct Case {
    double diamond;
    bool shown;
  };
  SetRows({{"Up", false, false}});
  for (const Case& c : {Case{1000.5, true}, Case{1000.0, false}, Case{999.0, false}, Case{1e9, true}, Case{0.0, false}}) {
    SCOPED_TRACE(std::to_string(c.diamond));
    gm().SetDiamond(c.diamond);
    bigNumber().ChangeBigNumber(1.0);
    EXPECT_EQ(gm()._specailMark->ActiveSelf(), c.shown);
  }
}

TEST_F(BigNumberBadgeTest, PageBadgesLightForMarkedRowsThatAreNotMaxed) {
  struct Case {
    const char* label;
    std::vector<Row> rows;
    bool page1;
    bool page2;
  };
  const std::vector<Case> cases = {
      {"up-marked", {{"Up", true, false}}, true, false},
      {"wup-marked", {{"WUp", true, false}}, false, true},
      {"up-maxed", {{"Up", true, true}}, false, false},
      {"up-unmarked", {{"Up", false, false}}, false, false},
      {"wup-maxed", {{"WUp", true, true}}, false, false},
      {"other-name", {{"SkUp", true, false}, {"up", true, false}}, false, false},
      {"one-of-several", {{"Up", true, true}, {"WUp", false, false}, {"Up", true, false}}, true, false},
      {"both-pages", {{"WUp", true, false}, {"Up", true, false}}, true, true},
      {"none-after-both", {{"WUp", false, false}, {"Up", false, true}}, false, false},
  };
  gm().SetDiamond(0.0);
  // The cases run in one scene, so each one also turns off what the one before turned on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetRows(c.rows);
    asked_.clear();
    EXPECT_EQ(bigNumber().ChangeBigNumber(56780000.0), "56.78 B");
    EXPECT_EQ(Badges(), (std::vector<bool>{c.page1, c.page2, false}));
    EXPECT_EQ(bigNumber()._mark_1, c.page1);
    EXPECT_EQ(bigNumber()._mark_2, c.page2);
    // Every row is asked once, in order.
    std::vector<std::string> expected;
    for (WarriorUpgrade* row : bigNumber()._warriorUpgrade) expected.push_back(row->gameObject().Name());
    EXPECT_EQ(asked_, expected);
  }
}

TEST_F(BigNumberBadgeTest, CounterRefreshesLightTheBadgesOfAffordableRows) {
  // A coin row of the forge page and a diamond row of the warrior page, each with its mark.
  auto& coinRow = rows_->CreateChild("AttackRow").AddComponent<WarriorUpgrade_MakeMax>();
  coinRow._gameManager = &gm();
  coinRow._saveName = "Up";
  coinRow._price = 500.0;
  coinRow._maxLevel = 10;
  coinRow._upMark = &rows_->CreateChild("AttackMark");
  auto& diamondRow = rows_->CreateChild("WarriorRow").AddComponent<WarriorUpgrade_MakeBonus>();
  diamondRow._gameManager = &gm();
  diamondRow._saveName = "WUp";
  diamondRow._price = 50.0;
  diamondRow._maxLevel = 3;
  diamondRow._upMark = &rows_->CreateChild("WarriorMark");
  bigNumber()._warriorUpgrade = {&coinRow, &diamondRow};

  struct Case {
    double coin;
    double diamond;
    int diamondLevel;
    std::vector<bool> badges;
  };
  const std::vector<Case> cases = {
      {499.0, 49.0, 0, {false, false, false}},
      {500.0, 49.0, 0, {true, false, false}},
      {499.0, 50.0, 0, {false, true, false}},
      {499.0, 2000.0, 3, {false, false, true}},  // the diamond row is maxed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.coin) + " coins, " + std::to_string(c.diamond) + " diamonds");
    gm().SetCoin(c.coin);
    gm().SetDiamond(c.diamond);
    diamondRow._curLevel = c.diamondLevel;
    gm().GetItem(0);  // a coin arrives: the counter refresh goes through the formatter
    EXPECT_EQ(Badges(), c.badges);
  }
}

}  // namespace
}  // namespace anvil
