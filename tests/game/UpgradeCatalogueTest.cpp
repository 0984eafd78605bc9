/*
 * Checks the upgrade rows as a table of prices, effects and displayed figures. Tests start a game
 * with a chosen stock of coins and diamonds, put a row at a level, either directly or by buying,
 * and then read the result from the object that uses it: the game manager, the player, the stars,
 * or a piece kind's stats. Prices are tested apart from effects, by setting the level field and
 * recalculating. The later tests follow rows whose results build up over several calls, where a
 * repeated call must not add its share twice.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "UpgradeHelpers.h"
#include "board/AutoMakeOnOff.h"
#include "board/BigNumberText.h"
#include "board/EquipPet.h"
#include "combat/PlayerWpState.h"
#include "upgrades/UpgradeCurrency.h"
#include "upgrades/WarriorUpgrade_Level.h"
#include "upgrades/WarriorUpgrade_MakeTime.h"

namespace anvil::test {
namespace {

class UpgradeCatalogue : public UpgradeFixture {
 protected:
  PlayerWpState& Stats(int kind) { return *equip(kind)._playerWpState; }
};

// Writes the level field directly and calls PriceCalculate, so each price depends on the row's
// curve alone and no purchase is needed to reach a level such as 2000.
TEST_F(UpgradeCatalogue, PricesFollowEachCurveAtLowMiddleAndHighLevels) {
  StartWith(0, 0);
  struct Case {
    const char* key;
    int level;
    double price;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      {"WUp0", 0, 10},         {"WUp0", 1, 11},          {"WUp0", 25, 54},       {"WUp0", 100, 8677},
      {"WUp0", 2000, 5.8553838483800185e+59},
      {"WUp1", 0, 5},          {"WUp1", 10, 55},         {"WUp1", 19, 100},      {"WUp1", 60, 100},
      {"Up1", 1, 53},          {"Up1", 20, 3058562729084819.0},
      {"WUp2", 1, 14},         {"WUp11", 1, 15},         {"Up0", 2, 28},         {"Up0", 50, 2336803069768.0},
      {"WUp10", 1, 15},        {"Up2", 1, 15},           {"Up8", 3, 156250},     {"Up8", 219, 1.4088407314736536e+307},
      {"Up8", 220, inf},       {"Up5", 0, 10},           {"Up5", 4, 50},         {"Up6", 30, 100},
      {"WUp8", 1, 15},         {"WUp9", 1, 15},          {"Up3", 2, 15},         {"WUp12", 0, 5},
      {"WUp13", 40, 100},      {"WUp14", 2, 2000},       {"WUp3", 0, 0},         {"WUp3", 1, 250},
      {"Up4", 3, 10000},       {"Up4", 301, 1e302},      {"Up4", 302, 1e303},
      {"Up12", 0, 0},          {"Up12", 1, 50},          {"Up12", 9, 300},       {"Up16", 0, 50},
      {"Up16", 5, 300},        {"WUp4", 1, 15},          {"WUp4", 2, 22},  // 22.5 rounds to the even 22
      {"WUp7", 19, 22168},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " at " + std::to_string(c.level));
    WarriorUpgrade& row = Row(c.key);
    row._curLevel = c.level;
    row.PriceCalculate();
    // Infinity needs its own branch: the tolerance below would be infinite too, so a finite price
    // could pass as near to it.
    if (std::isinf(c.price)) {
      EXPECT_TRUE(std::isinf(row._price));
    } else {
      // The tolerance is relative because prices run from 0 to above 1e307. A price of 10 may be
      // off by 1e-12, while an expected 0 must match exactly.
      EXPECT_NEAR(row._price, c.price, std::abs(c.price) * 1e-13);
    }
    // Also fails on NaN, since a comparison with NaN is false.
    EXPECT_GE(row._price, 0.0);
  }
  // The first level past the coin cap, and a price that overflowed, can never be paid.
  gm().SetCoin(GameManager::COIN_MAX);
  // These two prices are Up4's at levels 301 and 302, so the last affordable level and the first
  // one out of reach are both pinned.
  EXPECT_TRUE(CanPay(&gm(), UpgradeCurrency::Coin, 1e302));
  EXPECT_FALSE(CanPay(&gm(), UpgradeCurrency::Coin, 1e303));
  WarriorUpgrade& star = Row("Up8");
  star._curLevel = 220;
  star.PriceCalculate();
  EXPECT_EQ(star.PriceText(), "Infinity");
  // Infinity >= infinity is true, so a bare comparison with an unclamped balance would accept this
  // purchase; the refusal has to hold even when the balance is set to infinity.
  gm().SetCoin(inf);
  EXPECT_FALSE(CanPay(&gm(), UpgradeCurrency::Coin, star._price));
}

// Each case pairs a row and level with a predicate that reads the target field. The lambdas
// capture by reference and run only after SetLevel, so they see the updated values.
TEST_F(UpgradeCatalogue, EachRowWritesItsFigureWhereItLives) {
  StartWith(0, 0);
  struct Case {
    const char* key;
    int level;
    std::function<bool()> holds;
  };
  GameManager& m = gm();
  PlayerState& p = player();
  const std::vector<Case> cases = {
      {"Up0", 20, [&] { return std::abs(m._defaultMakeTime - 6.0f) < 1e-5f; }},
      {"Up1", 5, [&] { return m._makeNum == 15 && m._makeNumText->GetText() == "15"; }},
      {"Up2", 30, [&] { return m.doubleRate == 30; }},
      {"Up3", 7, [&] { return m._makeBonus == 7; }},
      {"Up5", 4, [&] { return m._makeFastRateUp == 40; }},
      {"Up6", 3, [&] { return stars()._bonusStar[0] == 6; }},
      {"Up7", 3, [&] { return equip(0)._makeSaveRate == 3 && equip(3)._makeSaveRate == 3; }},
      {"Up8", 3, [&] { return m._starRate == 83; }},
      {"Up9", 3, [&] { return equip(1)._combineStarRate == 83; }},
      {"Up12", 3, [&] { return equip(0)._defaultTearLevel == 3; }},
      {"Up15", 2, [&] { return equip(3)._defaultTearLevel == 2; }},
      {"WUp0", 10, [&] { return Stats(0)._warriorBonus[0] == 10 && Stats(3)._warriorBonus[0] == 10; }},
      {"WUp1", 2, [&] { return Stats(1)._warriorBonus[1] == 20; }},
      {"WUp2", 5, [&] { return Stats(2)._upGradeBonus == 5; }},
      {"WUp3", 2, [&] { return dynamic_cast<EquipPet&>(equip(3))._maxPutPetNum == 4 && Stats(3)._upGradeBonus == 100; }},
      {"WUp8", 10, [&] { return p._attackSpeedRate[0] == 10.0f; }},
      {"WUp9", 10, [&] { return p._moveSpeedRate[0] == 10.0f; }},
      {"WUp10", 10, [&] { return p._criticalRate[0] == 60; }},
      {"WUp11", 10, [&] { return p._criticalDamage == 60; }},
      {"WUp12", 4, [&] { return m._getCoinRate[0] == 20; }},
      {"WUp14", 2, [&] { return p._masterSpeed == 30; }},
      {"Up16", 3, [&] {
         auto* timer = m._autoIcon[0]->GetComponent<AutoMakeOnOff>();
         return timer->Delay() == 26.0f && m._autoIcon[0]->ActiveSelf();
       }},
  };
  // All cases share one game, so rows set earlier keep their levels while later ones are checked.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " at " + std::to_string(c.level));
    Row(c.key).SetLevel(c.level);
    EXPECT_TRUE(c.holds());
  }
  // The warrior pack moves the star rates' base from 80 to 130 at once.
  m._warriorPack = true;
  // SetWarrior runs after the flag is set so that the rows work out their rates with it. Both are
  // still at level 3 from the table, hence 130 + 3 = 133.
  Row<WarriorUpgrade_MakeStar>("Up8").SetWarrior();
  Row<WarriorUpgrade_CombineStar>("Up9").SetWarrior();
  EXPECT_EQ(m._starRate, 133);
  EXPECT_EQ(equip(2)._combineStarRate, 133);
}

TEST_F(UpgradeCatalogue, TheGameSpeedRowAddsItsShareOnce) {
  StartWith(0, 1e6);
  player()._masterSpeed = 5;  // another source of the master speed
  WarriorUpgrade& row = Row("WUp14");
  // Starting at level 1 makes the purchase the step to level 2, where the row's share is 30. The 5
  // set beforehand shows that the share is added to the total and does not replace it.
  row.SetLevel(1);
  ASSERT_TRUE(Buy("WUp14"));
  EXPECT_EQ(player()._masterSpeed, 5 + 30);
  // The speeds follow: attack and move bonus, the forge time.
  EXPECT_FLOAT_EQ(player()._attackSpeedTotal, 1.35f);
  // A master speed of 35 takes 35% off the base time of 7, leaving 4.55.
  EXPECT_FLOAT_EQ(gm()._defaultTime, 7.0f * (1.0f - 0.35f));
  // Further calls, with either argument, must leave the total at 35; adding the share again would
  // give 65.
  row.Upgrade(true);
  row.Upgrade(false);
  EXPECT_EQ(player()._masterSpeed, 35);
}

// A percentage of four figures or more reads as a whole number, never with a unit letter before "%".
TEST_F(UpgradeCatalogue, TheWarriorLevelsPercentagesReadInFull) {
  StartWith(1e9, 0);
  auto& level = Row<WarriorUpgrade_Level>("WUp0");
  const std::string rowPath = "Canvas/Panels/WarriorUpgradePanel/Rows/WUp0/Controls/";
  struct Case {
    int level;
    int root;
    const char* cur;
    const char* next;
  };
  // The figure is the level times 2 to the power of the root: 24 * 32 = 768, and the next level
  // gives 25 * 32 = 800. The root is written directly, so CheckMaxLevel is called to refresh the
  // texts.
  for (const Case& c : std::vector<Case>{{24, 5, "768%", "800%"}, {24, 6, "1,536%", "1,600%"}, {20, 10, "20,480%", "21,504%"}}) {
    level.SetLevel(c.level);
    level._curRoot = c.root;
    level.CheckMaxLevel();
    EXPECT_EQ(TextOf(rowPath + "Cur").GetText(), c.cur) << c.level << " " << c.root;
    EXPECT_EQ(TextOf(rowPath + "Next").GetText(), c.next) << c.level << " " << c.root;
  }
  // FormatPercent returns the number without the "%" sign. Grouped digits are expected up to
  // 999,999, while 2.5e6 must match FormatBigNumber.
  const std::vector<std::pair<double, std::string>> figures = {
      {0, "0"}, {12345, "12,345"}, {999999, "999,999"}, {-1500, "-1,500"}, {2.5e6, FormatBigNumber(2.5e6)}};
  for (const auto& [v, text] : figures) EXPECT_EQ(FormatPercent(v), text) << v;
}

TEST_F(UpgradeCatalogue, TheWarriorLevelEarnsADoublingEveryTwentyFiveLevels) {
  StartWith(1e9, 0);
  auto& level = Row<WarriorUpgrade_Level>("WUp0");
  // One level short of the threshold, so the single purchase below crosses it.
  level.SetLevel(24);
  GameObject& bonus = Object("WUp0BonusBtn");
  EXPECT_FALSE(bonus.ActiveSelf());
  const std::string rowPath = "Canvas/Panels/WarriorUpgradePanel/Rows/WUp0/";
  EXPECT_EQ(TextOf(rowPath + "Controls/Next").GetText(), "25%");
  ASSERT_TRUE(Buy("WUp0"));
  EXPECT_EQ(level._curLevel, 25);
  EXPECT_TRUE(bonus.ActiveSelf()) << "25 levels earn a root";
  // The next figure shows the claim's doubled power, not level 26.
  EXPECT_EQ(TextOf(rowPath + "Controls/Cur").GetText(), "25%");
  EXPECT_EQ(TextOf(rowPath + "Controls/Next").GetText(), "50%");
  EXPECT_FLOAT_EQ(level._bonusProgressBar->FillAmount(), 1.0f);
  // Reaching level 25 only makes the root available; the multiplier stays at 1 until the bonus
  // button is pressed.
  EXPECT_DOUBLE_EQ(Stats(0)._totalRoot, 1.0);
  Forget();
  ASSERT_TRUE(Press("WUp0BonusBtn"));
  EXPECT_EQ(level._curRoot, 1);
  EXPECT_FALSE(bonus.ActiveSelf());
  EXPECT_FLOAT_EQ(level._bonusProgressBar->FillAmount(), 0.0f);
  // One claim doubles the multiplier for all four piece kinds.
  for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(Stats(k)._totalRoot, 2.0) << k;
  EXPECT_EQ(TextOf(rowPath + "Controls/Cur").GetText(), "50%");
  // With the claim spent, Next is about level 26 again: 26 * 2 = 52.
  EXPECT_EQ(TextOf(rowPath + "Controls/Next").GetText(), "52%");
  // A second claim without a new 25 levels gives nothing.
  level.GetBonus(true);
  EXPECT_EQ(level._curRoot, 1);
  Frames(1);
  EXPECT_EQ(OnDisk().GetInt("WUp0Root"), 1);
  EXPECT_EQ(OnDisk().GetInt("WUp0"), 25);
}

TEST_F(UpgradeCatalogue, TheShopPackAndTheDesignersButtonGrantLevelAndRoots) {
  StartWith(0, 0);
  auto& level = Row<WarriorUpgrade_Level>("WUp0");
  level.BuyShopPack();
  EXPECT_EQ(level._curLevel, 1200);
  // One root per 25 levels: 1200 / 25 = 48. The pack grants them together with the level, with no
  // separate claims.
  EXPECT_EQ(level._curRoot, 48);
  EXPECT_EQ(Events(), (std::vector<std::pair<std::string, std::string>>{{"player_up", "1200"}}));
  EXPECT_EQ(Stats(0)._warriorBonus[0], 1200.0);
  // Powers of two are exact in a double, so the comparison needs no wider tolerance.
  EXPECT_DOUBLE_EQ(Stats(0)._totalRoot, std::ldexp(1.0, 48));
  // Already past the pack's level: it stays, nothing is logged.
  level.SetLevel(1500);
  // Clears what was recorded so far, so the empty list below speaks for the second BuyShopPack
  // alone.
  Forget();
  level.BuyShopPack();
  EXPECT_EQ(level._curLevel, 1500);
  EXPECT_TRUE(Events().empty());
  // Unlike the pack, this raises the row from 1500 to its maximum, with 2000 / 25 = 80 roots.
  level.ClickWar();
  EXPECT_EQ(level._curLevel, 2000);
  EXPECT_EQ(level._curRoot, 80);
  EXPECT_TRUE(level._isMax);
}

}  // namespace
}  // namespace anvil::test
