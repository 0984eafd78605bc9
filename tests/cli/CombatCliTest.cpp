/*
 * Plays the fight through the driver and compares what `state` reports with formulas written out
 * here. The first test samples a new game once a second and explains each change in coins by a
 * kill; the others jump ahead with `set stage` to check the dungeon's timing and the largest
 * numbers. Where the guide would be in the way, SkipGuide writes to the save before Start, because
 * the driver takes its progress from the save when it starts.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Clock.h"
#include "platform/DateTimeText.h"
#include "platform/SaveFileStore.h"
#include "tests/cli/CliProcess.h"

namespace anvil {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The stage formulas, written out independently of the game's code.
double StageLevel(int c, int s) { return 50.0 * c * (c - 1) + c * s; }
// The factor 1.5 comes in once per ten full levels. Chapter 2, stage 1 has level 50 * 2 * 1 + 2 *
// 1 = 102, so the result is 1.5^10 * 30600, about 1764550.2, rounded to 1764550. Level 1 gives
// 300.
double MonsterHp(double level) {
  return std::nearbyint(std::pow(1.5, std::floor(level / 10.0)) * (level * 300.0));
}
// At level 1 in chapter 1 the power is 1, so a kill pays 30 coins.
double KillCoin(double level, int chapter) { return std::nearbyint(std::pow(1.048, level - 1) * 30.0 * chapter); }

class CombatCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::path(ANVIL_TEST_TMP) / ("cli-combat-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  // Starts the driver on the test's data folder.
  void Start() { cli_ = std::make_unique<CliProcess>(StandardCliArgs(folder_ / "data"), folder_ / "stderr.txt"); }
  // Marks the first-play guide done in the save, so that every button answers from the start.
  void SkipGuide(int petTier = 0) {
    // Has to run before Start: the driver learns of the finished guide and the pet tier from the
    // save alone.
    FakeClock clock(*ParseIso8601("2024-03-01T12:00:00"));
    SaveFileStore store(folder_ / "data", &clock);
    ASSERT_TRUE(store.Write("Save.txt?tag=PFir", true).ok());
    // A pet of this tier reached before (the dungeon opens at the tier of data/Dungeon.csv).
    if (petTier > 0) {
      // With petTier 0 the key stays out of the save, as in a new game.
      ASSERT_TRUE(store.Write("Save.txt?tag=MMTLv3", petTier).ok());
    }
    ASSERT_TRUE(store.Flush().ok());
  }
  void TearDown() override {
    // Ends the driver before its folder is removed, since it may still save while shutting down.
    cli_.reset();
    fs::remove_all(folder_);
  }

  json State() {
    json s = cli_->Send("state");
    EXPECT_TRUE(s["ok"].get<bool>()) << s.dump();
    return s;
  }

  fs::path folder_;
  std::unique_ptr<CliProcess> cli_;
};

// The stage is won or lost depending on the fight, so both outcomes are accepted, but the coins
// must match the kills in either case.
TEST_F(CombatCliTest, TenMinutesFromANewGameKillAndPayAsTheFormulasSayAndReachTheBoss) {
  Start();
  json before = State();
  ASSERT_TRUE(before.contains("stage")) << before.dump();
  EXPECT_EQ(before["stage"]["chapter"], 1);
  EXPECT_EQ(before["stage"]["stage"], 1);
  EXPECT_EQ(before["stage"]["chapterMaxStage"].size(), 8u);
  EXPECT_EQ(before["warrior"]["totalDamage"], 99.0);
  int normalKills = 0, bossKills = 0;
  bool bossSeen = false, cleared = false;
  for (int second = 1; second <= 600; ++second) {
    ASSERT_TRUE(cli_->Send("advance 1")["ok"].get<bool>());
    json now = State();
    const json& was = before["stage"];
    const json& is = now["stage"];
    const int chapter = is["chapter"], stage = is["stage"];
    const double level = StageLevel(chapter, stage);
    ASSERT_EQ(is["stageLevel"].get<double>(), level);
    ASSERT_EQ(is["monsterHp"].get<double>(), MonsterHp(level)) << "stage " << stage;
    ASSERT_EQ(is["totalCoin"].get<double>(), KillCoin(level, chapter)) << "stage " << stage;
    const double paid = now["coin"].get<double>() - before["coin"].get<double>();
    const int killsWas = was["kills"], killsIs = is["kills"];
    // Taken from the earlier sample: a kill is paid at the rate of the stage it happened in, and
    // `now` may already show the next stage.
    const double perKill = was["totalCoin"];
    // Tested before the kill count, which cannot be compared across two stages.
    if (is["stage"] != was["stage"]) {
      // The boss fell and the stage advanced within this second.
      cleared = true;
      // The boss's coins and the new stage can fall into different samples. If the tenth kill was
      // already counted a second earlier, nothing is paid here and bossKills stays as it is;
      // otherwise the full five-fold pay arrives now, 5 * 30 = 150 in stage 1.
      EXPECT_TRUE(paid == 0.0 || paid == 5 * perKill) << paid;
      bossKills += paid > 0.0 ? 1 : 0;
    } else if (killsIs == killsWas + 1) {
      // The tenth kill of a stage is the boss and pays five times as much as the nine before it.
      EXPECT_EQ(paid, killsIs == 10 ? 5 * perKill : perKill) << "second " << second;
      ++(killsIs == 10 ? bossKills : normalKills);
    } else {
      EXPECT_EQ(paid, 0.0) << "coins without a kill at second " << second;
      if (killsIs != killsWas) {
        EXPECT_EQ(killsIs, 0) << "the count only restarts";
      }
    }
    // `state` has no monster at some moments, so null is allowed.
    if (!now["monster"].is_null()) {
      EXPECT_LE(now["monster"]["hp"].get<double>(), now["monster"]["maxHp"].get<double>());
      if (now["monster"]["boss"].get<bool>()) {
        bossSeen = true;
        // In stage 1 that is 5 * 300 = 1500.
        EXPECT_EQ(now["monster"]["maxHp"].get<double>(), 5 * MonsterHp(level));
      }
    }
    before = now;
  }
  EXPECT_GT(normalKills, 30);
  EXPECT_TRUE(bossSeen) << "ten minutes reach the stage boss";
  // Read once at the end, because reading empties the log and both cautions are looked up in it.
  json log = cli_->Send("log");
  const auto& cautions = log["cautions"];
  EXPECT_NE(std::find(cautions.begin(), cautions.end(), 3), cautions.end()) << "the boss warning";
  // Either the boss fell (the next stage) or the fight was lost (caution 4, the stage again from monster 1).
  const bool lost = std::find(cautions.begin(), cautions.end(), 4) != cautions.end();
  EXPECT_TRUE(cleared || lost) << log.dump();
  if (!cleared) {
    EXPECT_EQ(bossKills, 0);
  }
}

// Tier 5 in the save opens the dungeon. The stage checks use chapter 2, stage 1, which has level
// 102.
TEST_F(CombatCliTest, SetStageMovesThePlayerAndTheDungeonOpensAndClosesOnTheClock) {
  SkipGuide(5);
  Start();
  ASSERT_TRUE(cli_->Send("set stage 2 1")["ok"].get<bool>());
  json s = State();
  EXPECT_EQ(s["stage"]["chapter"], 2);
  EXPECT_EQ(s["stage"]["stage"], 1);
  EXPECT_EQ(s["stage"]["stageLevel"], 102);
  EXPECT_EQ(s["stage"]["monsterHp"], 1764550.0);
  // The list counts chapters from 0, so index 1 is chapter 2.
  EXPECT_EQ(s["stage"]["chapterMaxStage"][1], 1);
  EXPECT_EQ(s["stage"]["stageBonus"], 2.0);
  // The stage bonus of 2 is a percentage: 99 * 1.02 = 100.98, rounded to 101.
  EXPECT_EQ(s["warrior"]["totalDamage"], std::nearbyint(99 * 1.02));
  // The chapters run from 1 to 8 and the stages start at 1, so both of these lie just outside.
  EXPECT_FALSE(cli_->Send("set stage 9 1")["ok"].get<bool>());
  EXPECT_FALSE(cli_->Send("set stage 1 0")["ok"].get<bool>());
  // The dungeon opens from a new game (the first visit is free) and halves the forge time.
  const double makeTime = State()["makeTime"].get<double>();
  ASSERT_TRUE(cli_->Send("tap MoreBtn")["ok"].get<bool>());
  ASSERT_TRUE(cli_->Send("tap MapBtn")["ok"].get<bool>());
  ASSERT_TRUE(cli_->Send("tap DungeonBtn")["ok"].get<bool>());
  ASSERT_TRUE(cli_->Send("advance 0.3")["ok"].get<bool>());
  ASSERT_TRUE(cli_->Send("tap DungeonEnterBtn")["ok"].get<bool>());
  ASSERT_TRUE(cli_->Send("advance 0.5")["ok"].get<bool>());
  s = State();
  EXPECT_TRUE(s["stage"]["special"].get<bool>());
  EXPECT_DOUBLE_EQ(s["makeTime"].get<double>(), makeTime * 0.5);
  ASSERT_TRUE(cli_->Send("advance 300")["ok"].get<bool>());
  // About 300 seconds are left after 300.5 played, so a visit lasts about 600 seconds. The
  // tolerance takes in the half second before, and the next 310 seconds run past the end.
  EXPECT_NEAR(State()["stage"]["specialRemainTime"].get<double>(), 300.0, 1.5) << "the clock counts down";
  ASSERT_TRUE(cli_->Send("advance 310")["ok"].get<bool>());
  s = State();
  EXPECT_FALSE(s["stage"]["special"].get<bool>());
  EXPECT_DOUBLE_EQ(s["makeTime"].get<double>(), makeTime);
  EXPECT_FALSE(s["stage"]["todaySpecial"].get<bool>());
  // 21600 seconds are the six hours; `away` moves the clock on without playing them.
  ASSERT_TRUE(cli_->Send("away 21600")["ok"].get<bool>());
  s = State();
  EXPECT_TRUE(s["stage"]["todaySpecial"].get<bool>()) << "free again after 6 hours away";
}

// At the last chapter's millionth stage every figure of `state` is still a number (JSON has no infinity: an
// overflow would show as null), and the kills pay finite coins.
TEST_F(CombatCliTest, TheHighestStagesKeepEveryFigureANumber) {
  SkipGuide();
  Start();
  // The level is 50 * 8 * 7 + 8 * 1000000 = 8002800. The plain formula would need 1.5^800280, far
  // beyond a double, so the game has to cap the result.
  ASSERT_TRUE(cli_->Send("set stage 8 1000000")["ok"].get<bool>());
  // Starts the purse close to the cap, so that coins paid during the next two minutes are added to
  // an already huge number.
  ASSERT_TRUE(cli_->Send("set coin 9e302")["ok"].get<bool>());
  ASSERT_TRUE(cli_->Send("advance 120")["ok"].get<bool>());
  const json s = State();
  for (const char* key : {"monsterHp", "totalCoin", "stageBonus"}) {
    ASSERT_TRUE(s["stage"][key].is_number()) << key << ": " << s["stage"][key].dump();
  }
  // The cap leaves room below the largest double, about 1.8e308, so even the boss's five-fold
  // health of about 5e303 stays finite.
  EXPECT_LE(s["stage"]["monsterHp"].get<double>(), 9.999900000000007e302);
  EXPECT_GT(s["stage"]["monsterHp"].get<double>(), 0.0);
  ASSERT_TRUE(s["coin"].is_number()) << s["coin"].dump();
  for (const char* key : {"totalDamage", "criTotalDamage", "hp", "lightningDmg", "criLightningDmg"}) {
    EXPECT_TRUE(s["warrior"][key].is_number()) << key << ": " << s["warrior"][key].dump();
  }
  if (!s["monster"].is_null()) {
    EXPECT_TRUE(s["monster"]["hp"].is_number()) << s["monster"].dump();
    EXPECT_TRUE(s["monster"]["maxHp"].is_number()) << s["monster"].dump();
  }
}

}  // namespace
}  // namespace anvil
