// The rows of a run, the schedule of a player's sessions and the summary across runs.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "app/sim/Campaign.h"
#include "app/sim/PlayMinute.h"
#include "app/sim/Summary.h"
#include "tests/TestFolder.h"

namespace anvil {
namespace {

// Quartiles are interpolated between the sorted values, at position p * (n - 1). For {4, 1},
// sorted to 1 and 4, p25 lies at 0.25, so 1 + 0.25 * 3 = 1.75. With five values it falls on index
// 1, which is 10. Most cases come unsorted, so SpreadOf has to sort for itself.
TEST(SimSpread, MedianQuartilesAndEnds) {
  struct Case {
    std::vector<double> values;
    double median, p25, p75, min, max;
  };
  const std::vector<Case> cases = {
      {{5.0}, 5.0, 5.0, 5.0, 5.0, 5.0},
      {{4.0, 1.0}, 2.5, 1.75, 3.25, 1.0, 4.0},
      {{3.0, 1.0, 2.0}, 2.0, 1.5, 2.5, 1.0, 3.0},
      {{10.0, 0.0, 20.0, 30.0, 40.0}, 20.0, 10.0, 30.0, 0.0, 40.0},
  };
  for (const Case& c : cases) {
    const Spread s = SpreadOf(c.values);
    EXPECT_EQ(s.count, static_cast<int>(c.values.size()));
    EXPECT_DOUBLE_EQ(s.median, c.median);
    EXPECT_DOUBLE_EQ(s.p25, c.p25);
    EXPECT_DOUBLE_EQ(s.p75, c.p75);
    EXPECT_DOUBLE_EQ(s.min, c.min);
    EXPECT_DOUBLE_EQ(s.max, c.max);
  }
  // No values is a valid input, as when no run reaches a chapter; only the count is checked then.
  EXPECT_EQ(SpreadOf({}).count, 0);
}

// A row fighting in `chapter` at `stage`, with the best stage of every earlier chapter at 100 (as a player
// who walked there) and of this one at `stage`.
PlayMinute Row(long long minute, double days, int chapter, int stage, int weapon, double coin) {
  PlayMinute r;
  r.minute = minute;
  r.days = days;
  r.chapter = chapter;
  r.stage = stage;
  r.chaptersOpen = chapter;
  for (int c = 1; c < chapter; ++c) r.bestStage[static_cast<size_t>(c - 1)] = 100;
  r.bestStage[static_cast<size_t>(chapter - 1)] = stage;
  r.bestTier = {weapon, 1, 1, 1};
  r.coin = coin;
  r.clock = "2024-03-04T08:01:00";
  return r;
}

TEST(SimSummary, CountsOnlyTheRunsThatReachAChapterOrATier) {
  // Three runs. The first enters chapter 2 at minute 2 and clears its first stage at minute 3; the second
  // opens it at minute 3 but never clears a stage there; the third never opens it. Weapon tier 3: one run.
  std::vector<std::vector<PlayMinute>> runs = {
      {Row(1, 0.5, 1, 3, 2, 10), Row(2, 1.0, 2, 1, 2, 20), Row(3, 2.0, 2, 2, 3, 30)},
      {Row(1, 0.5, 1, 1, 1, 5), Row(2, 1.0, 1, 2, 2, 6), Row(3, 3.0, 2, 1, 2, 7)},
      {Row(1, 0.5, 1, 1, 1, 1), Row(2, 1.0, 1, 1, 1, 2), Row(3, 3.0, 1, 1, 1, 3)},
  };
  SimOptions options;
  options.policy = "casual";
  options.days = 4;
  const nlohmann::json summary = Summarize(options, runs);
  ASSERT_EQ(summary.at("chapters").size(), 8u);
  const auto& chapter2 = summary.at("chapters").at(1);
  EXPECT_EQ(chapter2.at("chapter"), 2);
  const auto& opened = chapter2.at("opened");
  EXPECT_EQ(opened.at("runs_reaching"), 2);
  EXPECT_DOUBLE_EQ(opened.at("days").at("median").get<double>(), 2.0);
  EXPECT_DOUBLE_EQ(opened.at("days").at("min").get<double>(), 1.0);
  EXPECT_DOUBLE_EQ(opened.at("days").at("max").get<double>(), 3.0);
  EXPECT_DOUBLE_EQ(opened.at("play_minutes").at("median").get<double>(), 2.5);
  const auto& reached = chapter2.at("reached");
  EXPECT_EQ(reached.at("runs_reaching"), 1);
  EXPECT_DOUBLE_EQ(reached.at("days").at("median").get<double>(), 2.0);
  // The best stage of chapter 2 at the end: 2, 1 and 0 (never entered).
  EXPECT_DOUBLE_EQ(chapter2.at("best_stage_at_end").at("median").get<double>(), 1.0);
  EXPECT_DOUBLE_EQ(chapter2.at("best_stage_at_end").at("max").get<double>(), 2.0);
  // Chapter 1: its first stage cleared by the first two runs (at minutes 1 and 2).
  EXPECT_EQ(summary.at("chapters").at(0).at("reached").at("runs_reaching"), 2);

  const auto& weapon = summary.at("tiers").at("weapon");
  ASSERT_EQ(weapon.size(), 2u);  // tiers 2 and 3: no run went higher
  EXPECT_EQ(weapon.at(0).at("tier"), 2);
  EXPECT_EQ(weapon.at(0).at("runs_reaching"), 2);
  EXPECT_DOUBLE_EQ(weapon.at(0).at("days").at("min").get<double>(), 0.5);
  EXPECT_EQ(weapon.at(1).at("runs_reaching"), 1);
  EXPECT_TRUE(summary.at("tiers").at("pet").empty());

  EXPECT_DOUBLE_EQ(summary.at("end").at("coin").at("median").get<double>(), 7.0);
  EXPECT_DOUBLE_EQ(summary.at("end").at("chapter").at("max").get<double>(), 2.0);
  EXPECT_EQ(summary.at("runs"), 3);
}

TEST(SimSummary, AMilestoneNoRunReachedHasNoFigures) {
  const std::vector<std::vector<PlayMinute>> runs = {{Row(1, 0.5, 1, 3, 2, 10)}, {Row(1, 0.5, 1, 5, 2, 10)}};
  const nlohmann::json summary = Summarize(SimOptions{}, runs);
  const auto& chapter3 = summary.at("chapters").at(2);
  for (const char* what : {"opened", "reached"}) {
    const auto& m = chapter3.at(what);
    EXPECT_EQ(m.at("runs_reaching"), 0) << what;
    for (const char* figure : {"median", "p25", "p75", "min", "max"}) {
      EXPECT_TRUE(m.at("days").at(figure).is_null()) << what << " " << figure;
      EXPECT_TRUE(m.at("play_minutes").at(figure).is_null()) << what << " " << figure;
    }
  }
  // Every run ended with chapter 3 unentered: a best stage of 0, which is a figure, not a gap.
  EXPECT_DOUBLE_EQ(chapter3.at("best_stage_at_end").at("max").get<double>(), 0.0);
}

TEST(SimSummary, KeysAreSnakeCaseAsTheColumnsAre) {
  const nlohmann::json summary = Summarize(SimOptions{}, {{Row(1, 0.5, 1, 3, 2, 10)}});
  std::vector<std::string> keys;
  std::function<void(const nlohmann::json&)> collect = [&](const nlohmann::json& j) {
    if (j.is_object()) {
      for (const auto& [key, value] : j.items()) {
        keys.push_back(key);
        collect(value);
      }
    } else if (j.is_array()) {
      for (const auto& value : j) collect(value);
    }
  };
  collect(summary);
  for (const std::string& key : keys) {
    EXPECT_EQ(key.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << key;
  }
  // Every figure of the last row is there, under its column's name.
  std::stringstream header(PlayMinuteHeader());
  for (std::string column; std::getline(header, column, ',');) {
    if (column == "minute" || column == "days" || column == "day" || column == "session" || column == "clock") continue;
    if (column.rfind("best_stage_", 0) == 0) continue;  // by chapter, under "chapters"
    EXPECT_TRUE(summary.at("end").contains(column)) << column;
  }
}

TEST(SimSummary, AChapterIsReachedWhenItsFirstStageIsCleared) {
  struct Case {
    PlayMinute row;
    int chapter;
    bool reached;
  };
  PlayMinute jumped = Row(1, 0, 3, 1, 1, 0);  // chapter 2 was opened and passed over, never fought in
  jumped.bestStage = {40, 0, 1, 0, 0, 0, 0, 0};
  PlayMinute backAgain = Row(1, 0, 1, 50, 1, 0);  // back to farm chapter 1 after clearing stage 3 of chapter 2
  backAgain.bestStage = {50, 3, 0, 0, 0, 0, 0, 0};
  const std::vector<Case> cases = {
      {Row(1, 0, 2, 1, 1, 0), 2, false},
      {Row(1, 0, 2, 2, 1, 0), 2, true},
      {Row(1, 0, 3, 1, 1, 0), 2, true},
      {Row(1, 0, 1, 9, 1, 0), 2, false},
      {jumped, 2, false},
      {jumped, 3, false},
      {backAgain, 2, true},
      {backAgain, 3, false},
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(Reached(cases[i].row, cases[i].chapter), cases[i].reached) << "case " << i;
}

TEST(SimRows, ARowReadsBackAsWritten) {
  const auto folder = test::FreshTestFolder("sim-rows");
  PlayMinute r = Row(42, 1.25, 3, 12, 17, 1.2345678901234567e40);
  r.diamond = 99.5;
  r.day = 2;
  r.session = 4;
  r.chaptersOpen = 4;
  r.bestTier = {17, 16, 15, 9};
  r.bestStage = {100, 100, 12, 0, 0, 0, 0, 0};
  r.warriorLevel = 31;
  r.makesSpent = 1000;
  r.merges = 990;
  r.upgradesBought = 25;
  r.advertsWatched = 3;
  r.coinFromKills = 12345.5;
  r.coinFromOther = 6.02e23;
  {
    std::ofstream out(folder / "run.csv");
    out << PlayMinuteHeader() << "\n" << PlayMinuteLine(r) << "\n";
  }
  const auto rows = ReadPlayMinutes(folder / "run.csv");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(PlayMinuteLine(rows[0]), PlayMinuteLine(r));
  EXPECT_EQ(rows[0].coin, r.coin);  // the shortest text that reads back the same number
  EXPECT_EQ(rows[0].bestTier, r.bestTier);
  EXPECT_EQ(rows[0].bestStage, r.bestStage);
}

TEST(SimRows, ABrokenRowIsNamedByFileAndLine) {
  const auto folder = test::FreshTestFolder("sim-rows");
  {
    std::ofstream out(folder / "run.csv");
    out << PlayMinuteHeader() << "\n" << PlayMinuteLine(Row(1, 0.1, 1, 1, 1, 0)) << "\n1,2,3\n";
  }
  try {
    ReadPlayMinutes(folder / "run.csv");
    FAIL() << "a broken row was read";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("run.csv: line 3 is not a row"), std::string::npos) << e.what();
  }
  {
    // This file has no rows at all, so the refusal must come from its header.
    std::ofstream out(folder / "other.csv");
    out << "a,b,c\n";
  }
  EXPECT_THROW(ReadPlayMinutes(folder / "other.csv"), std::runtime_error);
}

// Sessions start 16 / n hours apart from 08:00, so the fifth of five starts 4 * 3.2 = 12.8 hours
// on, at 20:48. 24 sessions of 50 minutes take 20 hours, more than the 16, so they are spaced over
// 24 hours instead.
TEST(SimSchedule, SessionsSpreadOverTheWakingHoursOrTheWholeDay) {
  struct Case {
    int sessions, minutes, day, session;
    double hoursAfterStart;
  };
  const std::vector<Case> cases = {
      {5, 15, 0, 0, 0.0},            // 08:00
      {5, 15, 0, 1, 16.0 / 5.0},     // 11:12
      {5, 15, 0, 4, 4 * 16.0 / 5.0}, // 20:48
      {5, 15, 2, 0, 48.0},           // 08:00 two days on
      {1, 60, 1, 0, 24.0},
      {24, 50, 0, 1, 1.0},           // 24 sessions of 50 minutes need the whole day: one an hour
  };
  for (const Case& c : cases) {
    const Schedule s{3, c.sessions, c.minutes};
    // A tolerance is needed because 16 / 5 has no exact binary form.
    EXPECT_NEAR(s.SessionStart(c.day, c.session), c.hoursAfterStart * 3600.0, 1e-6)
        << c.sessions << " x " << c.minutes << ", day " << c.day << ", session " << c.session;
  }
}

}  // namespace
}  // namespace anvil
