// The rows of a run, the schedule of a player's sessions and the summary across runs.
#include <gtest/gtest.h>

#include <fstream>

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

// Only the weapon's tier varies; the other three kinds stay at 1. chaptersOpen follows the
// chapter, and fields not set here keep their defaults.
PlayMinute Row(long long minute, double days, int chapter, int stage, int weapon, double coin) {
  PlayMinute r;
  r.minute = minute;
  r.days = days;
  r.chapter = chapter;
  r.stage = stage;
  r.chaptersOpen = chapter;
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
  // Entry 0 is chapter 2: every run starts with chapter 1 open, so it has no entry.
  const auto& chapter2 = summary.at("chapters").at(0);
  EXPECT_EQ(chapter2.at("chapter"), 2);
  const auto& opened = chapter2.at("opened");
  EXPECT_EQ(opened.at("runsReaching"), 2);
  // The median of days 1.0 and 3.0. The third run is left out of the spread, not counted as zero
  // or as the full four days.
  EXPECT_DOUBLE_EQ(opened.at("days").at("median").get<double>(), 2.0);
  EXPECT_DOUBLE_EQ(opened.at("days").at("min").get<double>(), 1.0);
  EXPECT_DOUBLE_EQ(opened.at("days").at("max").get<double>(), 3.0);
  // Opened at minutes 2 and 3, hence 2.5.
  EXPECT_DOUBLE_EQ(opened.at("playMinutes").at("median").get<double>(), 2.5);
  const auto& reached = chapter2.at("reached");
  // Only the first run has a row past stage 1 of chapter 2, at day 2.0; the second run ends on
  // stage 1.
  EXPECT_EQ(reached.at("runsReaching"), 1);
  EXPECT_DOUBLE_EQ(reached.at("days").at("median").get<double>(), 2.0);
  EXPECT_EQ(summary.at("chapters").at(1).at("opened").at("runsReaching"), 0);

  const auto& weapon = summary.at("tiers").at("weapon");
  ASSERT_EQ(weapon.size(), 2u);  // tiers 2 and 3: no run went higher
  EXPECT_EQ(weapon.at(0).at("tier"), 2);
  // The first run holds tier 2 from day 0.5 and the second from day 1.0; the third never leaves
  // tier 1, which is not listed.
  EXPECT_EQ(weapon.at(0).at("runsReaching"), 2);
  EXPECT_DOUBLE_EQ(weapon.at(0).at("days").at("min").get<double>(), 0.5);
  EXPECT_EQ(weapon.at(1).at("runsReaching"), 1);
  // No run raised a pet above tier 1, so the list is empty, but its key must still be there.
  EXPECT_TRUE(summary.at("tiers").at("pet").empty());

  // The end figures use each run's last row: coins 30, 7 and 3 have the median 7, and chapters 2,
  // 2 and 1 the maximum 2.
  EXPECT_DOUBLE_EQ(summary.at("end").at("coin").at("median").get<double>(), 7.0);
  EXPECT_DOUBLE_EQ(summary.at("end").at("chapter").at("max").get<double>(), 2.0);
  EXPECT_EQ(summary.at("runs"), 3);
}

// A run has reached a chapter once it stands past that chapter's first stage or in a later
// chapter. A high stage in an earlier chapter, such as stage 9 of chapter 1, does not count.
TEST(SimSummary, AChapterIsReachedWhenItsFirstStageIsCleared) {
  EXPECT_FALSE(Reached(Row(1, 0, 2, 1, 1, 0), 2));
  EXPECT_TRUE(Reached(Row(1, 0, 2, 2, 1, 0), 2));
  EXPECT_TRUE(Reached(Row(1, 0, 3, 1, 1, 0), 2));
  EXPECT_FALSE(Reached(Row(1, 0, 1, 9, 1, 0), 2));
}

TEST(SimRows, ARowReadsBackAsWritten) {
  const auto folder = test::FreshTestFolder("sim-rows");
  // The coin figure has 17 significant digits, as many as a double can need, so a writer that
  // rounds would be caught.
  PlayMinute r = Row(42, 1.25, 3, 12, 17, 1.2345678901234567e40);
  r.diamond = 99.5;
  r.day = 2;
  r.session = 4;
  r.chaptersOpen = 4;
  r.bestTier = {17, 16, 15, 9};
  r.warriorLevel = 31;
  r.makesSpent = 1000;
  r.merges = 990;
  r.upgradesBought = 25;
  r.advertsWatched = 3;
  {
    // The stream has a block of its own, so that it is flushed and closed before the file is read.
    std::ofstream out(folder / "run.csv");
    out << PlayMinuteHeader() << "\n" << PlayMinuteLine(r) << "\n";
  }
  const auto rows = ReadPlayMinutes(folder / "run.csv");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(PlayMinuteLine(rows[0]), PlayMinuteLine(r));
  EXPECT_EQ(rows[0].coin, r.coin);  // the shortest text that reads back the same number
  EXPECT_EQ(rows[0].bestTier, r.bestTier);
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
