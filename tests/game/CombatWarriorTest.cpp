/*
 * Checks the warrior's strike damage and odds by calling PlayerState's attack handlers directly
 * and reading the loss off a monster with huge hit points. The fixture builds a scene of two
 * objects, runs one frame and then sets the damage amounts, so a test changes just the rates it is
 * about. Dealt() is the shared meter: reading it refills the monster, so it must be read once per
 * batch of strikes. Chances are checked by counting thousands of draws and passing the count to
 * ExpectRate().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "combat/MonsterDamage.h"
#include "combat/PlayerState.h"
#include "platform/Animator.h"
#include "platform/Clock.h"
#include "platform/Engine.h"

namespace anvil {
namespace {

constexpr float kStep = 1.0f / 60.0f;

// A warrior fighting a monster that cannot die, with nothing else in the scene: every strike's damage is
// read back from the monster's hit points.
class WarriorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<Engine>(20260314);
    engine->SetService<IClock>(std::make_unique<FakeClock>(DateTime::FromSeconds(1773478800)));
    engine->RegisterScene("Fight", [this](Scene& scene) {
      GameObject& w = scene.CreateObject("Warrior");
      player = &w.AddComponent<PlayerState>();
      auto controller = std::make_shared<AnimatorController>();
      // The controller has one looping state and no attack clip; the tests call the attack
      // handlers themselves. DoubleAttackChancePerSwing reads Attack and DoubleAttack back as
      // triggers.
      controller->states = {{"Idle", AnimationClip{"Idle", 1.0f, true, {}, {}, {}, {}, {}}, 1.0f}};
      controller->parameters = {"Move", "Attack", "DoubleAttack"};
      animator = &w.AddComponent<Animator>(controller);
      player->_playerAnimator[0] = animator;
      player->_warriorAni = animator;
      monster = &scene.CreateObject("Monster").AddComponent<MonsterDamage>();
    });
    ASSERT_TRUE(engine->LoadSceneNow("Fight"));
    engine->Step(kStep);
    // Near 1e15 a double still steps by 0.125, so whole-number damage is subtracted without
    // rounding, and the 3 million dealt by 20000 critical hits barely dents the monster.
    monster->_maxHp = monster->_curHp = 1e15;
    player->_monsterDamage = monster;
    player->_totalDamage = 100.0;
    player->_criTotalDamage = 150.0;
    player->_lightningDmg = 7.0;
  }

  // Damage dealt since the monster was last refilled.
  double Dealt() {
    const double dealt = monster->_maxHp - monster->_curHp;
    monster->_curHp = monster->_maxHp;
    return dealt;
  }

  std::unique_ptr<Engine> engine;
  PlayerState* player = nullptr;
  Animator* animator = nullptr;
  MonsterDamage* monster = nullptr;
};

// Draws land in [expected − 4σ, expected + 4σ] of a binomial count.
void ExpectRate(int hits, int draws, double p, const char* what) {
  // For 20000 draws at 0.05 the mean is 1000 and sigma about 30.8, so counts within 123 of 1000
  // pass. At p = 0 or 1 sigma is zero and the count must match exactly.
  const double mean = draws * p;
  const double sigma = std::sqrt(draws * p * (1.0 - p));
  EXPECT_NEAR(hits, mean, 4.0 * sigma) << what << ": " << hits << " of " << draws;
}

// The upgrade and artifact parts add up before the draw: 50 + 100 is 150 in a thousand, or 0.15.
TEST_F(WarriorFixture, CriticalChanceIsTenthsOfAPercent) {
  struct Case { int upgrade, artifact; double p; };
  for (const Case& c : std::vector<Case>{{50, 0, 0.05}, {50, 100, 0.15}, {0, 0, 0.0}, {1000, 0, 1.0}}) {
    player->_criticalRate = {c.upgrade, c.artifact};
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) player->StartAttack();
    const double dealt = Dealt();
    // A critical hit deals 50 more than a plain one, so 1000 of them in 20000 strikes give 2050000
    // and (2050000 - 2000000) / 50 = 1000.
    const int crits = static_cast<int>(std::lround((dealt - kDraws * 100.0) / 50.0));
    ExpectRate(crits, kDraws, c.p, "criticals");
    if (c.p == 0.0) {
      EXPECT_EQ(crits, 0);
    }
    if (c.p == 1.0) {
      EXPECT_EQ(crits, kDraws);
    }
  }
}

// The rage rate is a percentage on top of whichever damage was drawn: 100 becomes 130, and a
// critical 150 becomes 195.
TEST_F(WarriorFixture, RageAddsItsDamageRateToEveryHit) {
  player->_crazyMode = true;
  player->_crazyModeDmgRate = 30;
  player->_criticalRate = {0, 0};
  player->StartAttack();
  EXPECT_DOUBLE_EQ(Dealt(), 130.0);
  player->_criticalRate = {1000, 0};
  player->StartAttack();
  EXPECT_DOUBLE_EQ(Dealt(), 150.0 * 1.3);
  // Outside rage the rate does nothing.
  player->_crazyMode = false;
  player->StartAttack();
  EXPECT_DOUBLE_EQ(Dealt(), 150.0);
}

// Lightning is drawn out of 500, unlike the critical rate: 50 gives 0.1 and 125 gives 0.25.
TEST_F(WarriorFixture, LightningStrikesOutOfFiveHundred) {
  struct Case { int rate; double p; };
  for (const Case& c : std::vector<Case>{{50, 0.1}, {125, 0.25}, {0, 0.0}}) {
    player->_lightningRate = c.rate;
    constexpr int kSwings = 10000;
    for (int i = 0; i < kSwings; ++i) player->LightningAttackAnimationEvent();
    const int strikes = static_cast<int>(std::lround(Dealt() / 7.0));
    ExpectRate(strikes, kSwings, c.p, "lightning");
    if (c.rate == 0) {
      EXPECT_EQ(strikes, 0);
    }
    // Lightning effects come from the pool; none made here, so frames may run freely.
    engine->Step(kStep);
  }
}

TEST_F(WarriorFixture, DoubleAttackChancePerSwing) {
  struct Case { int rate; double p; };
  for (const Case& c : std::vector<Case>{{20, 0.2}, {0, 0.0}, {100, 1.0}}) {
    player->_doubleAttackRate = c.rate;
    int doubles = 0, singles = 0;
    constexpr int kSwings = 5000;
    for (int i = 0; i < kSwings; ++i) {
      player->AttackEndEvent();
      if (animator->IsTriggerSet("DoubleAttack")) ++doubles;
      if (animator->IsTriggerSet("Attack")) ++singles;
      // Both triggers are cleared by hand because no frame runs in this loop; one left set would
      // be counted again on the next swing.
      animator->ResetTrigger("DoubleAttack");
      animator->ResetTrigger("Attack");
    }
    EXPECT_EQ(doubles + singles, kSwings);
    ExpectRate(doubles, kSwings, c.p, "double attacks");
  }
}

// Playback speed is 0.6 at a total of 1 and holds at 1.8 from 3 upwards; past 3 the extra speed
// turns into more strikes, two just above it, three at 4 and four at 5.
TEST_F(WarriorFixture, StrikesPerSwingFollowTheAttackSpeed) {
  player->_criticalRate = {0, 0};
  struct Case { float total; int strikes; float speed; };
  for (const Case& c : std::vector<Case>{{3.0f, 1, 1.8f}, {3.01f, 2, 1.8f}, {4.0f, 3, 1.8f}, {5.0f, 4, 1.8f},
                                         {1.0f, 1, 0.6f}}) {
    // Inverts the total, which is 1 plus the summed rates over 100: a total of 4 needs a rate of
    // 300.
    player->_attackSpeedRate = {(c.total - 1.0f) * 100.0f, 0.0f};
    player->_attacking = true;
    player->AttackSpeedCalculate();
    EXPECT_FLOAT_EQ(player->_attackSpeedTotal, c.total);
    EXPECT_EQ(player->_attackCountNum, c.strikes) << c.total;
    EXPECT_FLOAT_EQ(player->_attackSpeed, c.speed) << c.total;
    EXPECT_FLOAT_EQ(animator->Speed(), c.speed) << "the animator follows at once while fighting";
    player->Attack();
    // The strikes come 0.1 s apart: the first at once, all of them within 0.3 s.
    EXPECT_DOUBLE_EQ(Dealt(), 100.0) << c.total;
    // 24 frames are 0.4 s, enough for the last strike at 0.3 s; the read above has already taken
    // the first one away.
    for (int f = 0; f < 24; ++f) engine->Step(kStep);
    EXPECT_DOUBLE_EQ(Dealt(), 100.0 * (c.strikes - 1)) << c.total;
  }
}

TEST_F(WarriorFixture, CriticalLightningHitsTheFoughtOrElseTheApproachingMonster) {
  player->_criLightningDmg = 2000.0;
  player->LightningCriStart();
  EXPECT_DOUBLE_EQ(Dealt(), 2000.0);
  player->_monsterDamage = nullptr;
  player->_appearMonsterDamage = monster;
  player->LightningCriStart();
  EXPECT_DOUBLE_EQ(Dealt(), 2000.0);
  player->_appearMonsterDamage = nullptr;
  player->LightningCriStart();
  EXPECT_DOUBLE_EQ(Dealt(), 0.0);
}

TEST_F(WarriorFixture, StrikesWithoutAFoughtMonsterDoNothing) {
  player->_monsterDamage = nullptr;
  // Both rates are set to certainty, 1000 of 1000 and 500 of 500, so zero damage cannot be the
  // luck of the draw.
  player->_criticalRate = {1000, 0};
  player->StartAttack();
  player->_lightningRate = 500;
  player->LightningAttackAnimationEvent();
  EXPECT_FALSE(player->_cri);
  EXPECT_DOUBLE_EQ(Dealt(), 0.0);
}

}  // namespace
}  // namespace anvil
