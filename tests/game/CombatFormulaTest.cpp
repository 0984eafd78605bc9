/*
 * Pins the combat formulas to worked figures, so that a changed constant, rounding step or cap
 * shows up as a different number. Chapter and stage give a stage level, the level feeds hit
 * points, coins and boss damage, and bonuses become factors for equipment and pets. Many cases sit
 * where a rule switches, such as a rounding tie, a floor or a cap.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>
#include <vector>

#include "combat/CombatMath.h"

namespace anvil::combat {
namespace {

TEST(CombatFormula, RoundsHalvesToEven) {
  // The ties expected below, 2.5 to 2 and 3.5 to 4, are those of the default rounding mode, so the
  // test stops here if another mode is set.
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  struct Case { double x, expected; };
  for (const Case& c : std::vector<Case>{{0.5, 0.0}, {1.5, 2.0}, {2.5, 2.0}, {3.5, 4.0}, {-2.5, -2.0},
                                         {2.4999, 2.0}, {2.5001, 3.0}, {19.2, 19.0}, {12.8, 13.0}}) {
    EXPECT_EQ(R(c.x), c.expected) << c.x;
  }
}

TEST(CombatFormula, StageLevelRootHitPointsAndCoins) {
  struct Case {
    int chapter, stage, level;
    double root, hp;
  };
  // The root grows by a factor of 1.5 per ten full levels: level 102 has ten, so 1.5^10 = 57.665.
  // Hit points are level × 300 × root, rounded: 102 × 300 × 57.665 gives 1764550.
  const std::vector<Case> cases = {
      {1, 1, 1, 1.0, 300.0},
      {1, 9, 9, 1.0, 2700.0},
      {1, 10, 10, 1.5, 4500.0},
      {2, 1, 102, 57.6650390625, 1764550.0},
      {3, 1, 303, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const int level = StageLevel(c.chapter, c.stage);
    EXPECT_EQ(level, c.level) << c.chapter << "-" << c.stage;
    // A root of 0 marks a row that checks the stage level alone.
    if (c.root > 0.0) {
      EXPECT_DOUBLE_EQ(RootCalculate(level, 10), c.root) << level;
      EXPECT_DOUBLE_EQ(MonsterHp(level), c.hp) << level;
    }
  }
  // Coins: R(1.048^(level − 1) × 30 × chapter), then the summed bonus percentages.
  struct Coin { int level, chapter, bonus; double expected; };
  // The base is rounded before the bonus is applied: 6833.46 becomes 6833, and a bonus of 100
  // doubles it to 13666. Doubling first would give 13667.
  for (const Coin& c : std::vector<Coin>{{1, 1, 0, 30.0},
                                         {1, 1, 50, 45.0},
                                         {2, 1, 0, 31.0},        // 31.44
                                         {10, 1, 0, 46.0},       // 45.70...
                                         {102, 2, 0, 6833.0},    // 1.048^101 × 60 = 6833.46
                                         {102, 2, 100, 13666.0},
                                         {1, 1, 5, 32.0}}) {     // 31.5 rounds to the even 32
    EXPECT_DOUBLE_EQ(KillCoin(c.level, c.chapter, c.bonus), c.expected) << c.level << " " << c.bonus;
  }
  // The stage boss has five times the hit points of its stage's monsters.
  EXPECT_DOUBLE_EQ(5.0 * MonsterHp(StageLevel(1, 10)), 22500.0);
}

// At the highest stages the big figures stop at the coin cap: finite, positive, never wrapped negative.
TEST(CombatFormula, HighStagesStayFiniteAtTheCoinCap) {
  struct Case {
    int chapter, stage;
  };
  for (const Case c : std::vector<Case>{{8, 100000}, {8, 1000000}, {1, 1000000}, {5, 2000000}}) {
    const int level = StageLevel(c.chapter, c.stage);
    SCOPED_TRACE("chapter " + std::to_string(c.chapter) + " stage " + std::to_string(c.stage));
    for (const double figure : {MonsterHp(level), KillCoin(level, c.chapter, 300), KillCoin(level, c.chapter, 0),
                                BossDamage(level, 0.0f, 50, 50, 100, 1e12)}) {
      EXPECT_TRUE(std::isfinite(figure)) << figure;
      EXPECT_GT(figure, 0.0);
      EXPECT_LE(figure, COIN_CAP);
    }
    EXPECT_EQ(MonsterHp(level), COIN_CAP);
  }
  // Level 7,158,279 is where stageLevel × 300 no longer fits a 32-bit integer.
  EXPECT_GT(MonsterHp(7158279), 0.0);
  EXPECT_TRUE(std::isfinite(5.0 * MonsterHp(StageLevel(8, 1000000)))) << "a boss has five times the hit points";
}

TEST(CombatFormula, StageBonusWeighsChaptersByNumber) {
  EXPECT_DOUBLE_EQ(StageBonus({0, 0, 0, 0, 0, 0, 0, 0}), 0.0);
  EXPECT_DOUBLE_EQ(StageBonus({1, 0, 0, 0, 0, 0, 0, 0}), 1.0);
  EXPECT_DOUBLE_EQ(StageBonus({150, 0, 0, 0, 0, 0, 0, 0}), 150.0);
  // The entry at index i counts i + 1 times: 10 + 10 + 16 = 36.
  EXPECT_DOUBLE_EQ(StageBonus({10, 5, 0, 0, 0, 0, 0, 2}), 10.0 + 2 * 5 + 8 * 2);
}

TEST(CombatFormula, BossDamageHasAThirtySecondFloorAndTheSpeedFactor) {
  struct Case {
    int level;
    float artifact;
    int starter, master, reward;
    double hp, expected;
  };
  // Damage is the larger of the level's own figure and a thirtieth of the hit points. For 1599 hit
  // points the thirtieth is 53.3, below 102, so the level's figure stands; 30000 gives 1000 and
  // takes over. The three percentages are summed first: 15 + 100 + 100 makes a factor of 3.15.
  const std::vector<Case> cases = {
      {1, 0.0f, 0, 0, 0, 1599.0, 102.0},           // 1 + 101
      {1, 0.0f, 0, 0, 0, 30000.0, 1000.0},         // floor: hp / 30
      {10, 0.0f, 0, 0, 0, 1599.0, 116.0},          // 1.5 × 10 + 101
      {10, 50.0f, 0, 0, 0, 1599.0, 111.0},         // 15 / 1.5 + 101
      {10, 0.0f, 15, 0, 0, 1599.0, 133.0},         // 116 × 1.15 = 133.4
      {10, 0.0f, 15, 100, 100, 1599.0, 365.0},     // 116 × 3.15 = 365.4
      {102, 0.0f, 0, 0, 0, 1.0e9, 33333333.0},     // the floor rounds too
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(BossDamage(c.level, c.artifact, c.starter, c.master, c.reward, c.hp), c.expected) << c.level;
    // A boss never needs more than 30 s.
    EXPECT_LE(c.hp / BossDamage(c.level, c.artifact, c.starter, c.master, c.reward, c.hp), 30.0 + 1e-6);
  }
}

TEST(CombatFormula, SpawnDelayFollowsTheMoveBonus) {
  struct Case { float bonus, expected; };
  // The delay is 1.6 / (1 + bonus / 100), but at least 0.7. A bonus of 128 gives 0.7018 and 129
  // would give 0.6987, so the limit sets in between these two rows.
  for (const Case& c : std::vector<Case>{{0.0f, 1.6f}, {100.0f, 0.8f}, {50.0f, 1.6f / 1.5f}, {128.0f, 1.6f / 2.28f},
                                         {129.0f, 0.7f}, {400.0f, 0.7f}}) {
    EXPECT_FLOAT_EQ(RegenDelay(c.bonus), c.expected) << c.bonus;
  }
}

TEST(CombatFormula, AttackSpeedTable) {
  struct Case { float total; int strikes; float speed; };
  // Speed is 0.6 × total up to 1.8, reached at 3; beyond that a higher total adds strikes instead.
  // The bounds differ: 3 still has one strike and 3.01 two, but 4 itself already has three.
  for (const Case& c : std::vector<Case>{{1.0f, 1, 0.6f}, {2.0f, 1, 1.2f}, {3.0f, 1, 1.8f}, {3.01f, 2, 1.8f},
                                         {3.99f, 2, 1.8f}, {4.0f, 3, 1.8f}, {4.99f, 3, 1.8f}, {5.0f, 4, 1.8f},
                                         {9.0f, 4, 1.8f}}) {
    const AttackFigures f = AttackSpeedFigures(c.total);
    EXPECT_EQ(f.strikes, c.strikes) << c.total;
    EXPECT_FLOAT_EQ(f.animatorSpeed, c.speed) << c.total;
  }
  struct Walk { float bonus, speed; };
  // The bonus counts in full hundreds, worth 0.25 apiece, so 199 still gives 1.25.
  for (const Walk& w : std::vector<Walk>{{0.0f, 1.0f}, {99.0f, 1.0f}, {100.0f, 1.25f}, {199.0f, 1.25f}, {200.0f, 1.5f}}) {
    EXPECT_FLOAT_EQ(MoveAnimatorSpeed(w.bonus), w.speed) << w.bonus;
  }
}

TEST(CombatFormula, EquipmentFigures) {
  // A best piece of power 2 with no bonus at all.
  const double none = BonusProduct(1.0, 0, 0, 0, 0, 0);
  EXPECT_DOUBLE_EQ(none, 1.0);
  const WeaponTotals weapon = WeaponFigures(2.0, none, 0.0, 50.0, 0);
  EXPECT_DOUBLE_EQ(weapon.damage, 100.0);
  EXPECT_DOUBLE_EQ(weapon.critical, 150.0);
  const ShieldTotals shield = ShieldFigures(2.0, none, 0.0, 0);
  EXPECT_DOUBLE_EQ(shield.hp, 1600.0);
  EXPECT_DOUBLE_EQ(shield.shown, 100.0);
  const HelmTotals helm = HelmFigures(2.0, none, 0.0, 0, 0.0, 0);
  EXPECT_DOUBLE_EQ(helm.lightning, 100.0);
  EXPECT_DOUBLE_EQ(helm.critical, 2000.0);

  // One extra warrior owned triples every figure, the base hit points too.
  EXPECT_DOUBLE_EQ(WeaponFigures(2.0, none, 0.0, 50.0, 1).damage, 300.0);
  EXPECT_DOUBLE_EQ(ShieldFigures(2.0, none, 0.0, 1).shown, 300.0);
  EXPECT_DOUBLE_EQ(ShieldFigures(2.0, none, 0.0, 1).hp, 4800.0);
  EXPECT_DOUBLE_EQ(HelmFigures(2.0, none, 0.0, 0, 0.0, 1).critical, 6000.0);

  // Two roots (one per warrior row) multiply by 4; a stage bonus of 150 % by 2.5.
  const double roots = BonusProduct(4.0, 0, 0, 0, 0, 0);
  EXPECT_DOUBLE_EQ(WeaponFigures(2.0, roots, 0.0, 50.0, 0).damage, 400.0);
  EXPECT_DOUBLE_EQ(ShieldFigures(2.0, roots, 0.0, 0).shown, 400.0);
  EXPECT_DOUBLE_EQ(HelmFigures(2.0, roots, 0.0, 0, 0.0, 0).lightning, 400.0);
  const double stage = BonusProduct(1.0, 0, 0, 0, 150.0, 0);
  EXPECT_DOUBLE_EQ(WeaponFigures(2.0, stage, 0.0, 50.0, 0).damage, 250.0);
  // The bonus product leaves the base of 1500 alone: 1500 + 2.5 × 100 = 1750. The extra warrior
  // above triples the base as well: 3 × 1600 = 4800.
  EXPECT_DOUBLE_EQ(ShieldFigures(2.0, stage, 0.0, 0).hp, 1750.0);
  EXPECT_DOUBLE_EQ(HelmFigures(2.0, stage, 0.0, 0, 0.0, 0).lightning, 250.0);
  // Every source of bonus enters as its own factor.
  EXPECT_DOUBLE_EQ(BonusProduct(2.0, 100, 50, 20, 10, 0), 2.0 * 2.0 * 1.5 * 1.2 * 1.1);

  // The board artifact at 10 %: best piece 5000 and ten pieces of 1000 add 10 000 × 0.001 × 10 = 100.
  EXPECT_DOUBLE_EQ(BoardTerm(15000.0 - 5000.0, 10.0), 100.0);
  EXPECT_DOUBLE_EQ(BoardTerm(10000.0, 0.0), 0.0);
  // With a product of 1, damage is 98 + best piece + board term: 98 + 5000 + 100. The same 98
  // turns the piece of 2 into the 100 above.
  EXPECT_DOUBLE_EQ(WeaponFigures(5000.0, none, 100.0, 50.0, 0).damage, 5198.0);
  // The helm's upgrade bonus and the critical-lightning artifact.
  EXPECT_DOUBLE_EQ(HelmFigures(2.0, none, 0.0, 50, 10.0, 0).lightning, 150.0);
  // The upgrade bonus enters both figures, the artifact the critical one alone: 150 × 20 × 1.1 =
  // 3300, with lightning left at 150.
  EXPECT_DOUBLE_EQ(HelmFigures(2.0, none, 0.0, 50, 10.0, 0).critical, 150.0 * 20.0 * 1.1);
}

TEST(CombatFormula, PetPowerAndDamage) {
  struct Power { int tier; float delay; double expected; };
  // Power is 98 plus a rounded share: 1, 4 or 16 for tiers 1, 3 and 5, times delay / 2.3. Tier 5
  // at 2.76 gives 16 × 1.2 = 19.2, so 98 + 19 = 117. Tier 1 rounds both 0.8 and 1.2 to 1 and gives
  // 99 either way.
  for (const Power& p : std::vector<Power>{{5, 2.76f, 117.0}, {5, 1.84f, 111.0}, {5, 2.3f, 114.0}, {1, 2.76f, 99.0},
                                           {1, 1.84f, 99.0}, {3, 2.76f, 103.0}}) {  // R(4 × 1.2) = 5
    EXPECT_DOUBLE_EQ(PetBasePower(p.tier, p.delay), p.expected) << p.tier << " " << p.delay;
  }
  struct Damage { double power, artifact, bonus; int n; double expected; };
  // The result is (power + artifact) × bonus × 3^n: (114 + 6) × 2 = 240, and for n = 2 it is 114 ×
  // 9 = 1026, with the bonus of 0 taken as 1.
  for (const Damage& d : std::vector<Damage>{{114.0, 0.0, 1.0, 0, 114.0},
                                             {114.0, 0.0, 2.5, 0, 285.0},
                                             {114.0, 6.0, 2.0, 0, 240.0},
                                             {114.0, 0.0, 0.0, 0, 114.0},   // a product of 0 falls back
                                             {114.0, 0.0, 0.0, 2, 1026.0},
                                             {114.0, 0.0, 1.0, 1, 342.0}}) {
    EXPECT_DOUBLE_EQ(PetDamage(d.power, d.artifact, d.bonus, d.n), d.expected) << d.bonus << " " << d.n;
  }
}

}  // namespace
}  // namespace anvil::combat
