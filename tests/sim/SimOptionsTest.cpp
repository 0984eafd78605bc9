// The command line of anvil-sim: what it accepts and the message of what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sim/SimOptions.h"

namespace anvil {
namespace {

std::variant<SimOptions, UsageError> Parse(std::vector<std::string> words) {
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  return ParseSimOptions(static_cast<int>(argv.size()), argv.data(), "/tables");
}

TEST(SimOptions, ReadsEveryOption) {
  auto parsed = Parse({"--days", "30", "--seed", "7", "--runs", "16", "--jobs", "4", "--policy", "greedy",
                       "--sessions-per-day", "6", "--session-minutes", "20", "--adverts", "on", "--tables", "/t",
                       "--out", "/o"});
  ASSERT_TRUE(std::holds_alternative<SimOptions>(parsed)) << std::get<UsageError>(parsed).message;
  const SimOptions& o = std::get<SimOptions>(parsed);
  EXPECT_EQ(o.days, 30);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.runs, 16);
  EXPECT_EQ(o.jobs, 4);
  EXPECT_EQ(o.policy, "greedy");
  EXPECT_EQ(o.sessionsPerDay, 6);
  EXPECT_EQ(o.sessionMinutes, 20);
  EXPECT_TRUE(o.adverts);
  EXPECT_EQ(o.tablesDir, "/t");
  EXPECT_EQ(o.outDir, "/o");
  EXPECT_FALSE(o.workerSeed);
}

TEST(SimOptions, DefaultsAreAPlayerOfFiveQuarterHoursADay) {
  auto parsed = Parse({"--days", "1", "--seed", "0", "--out", "o"});
  ASSERT_TRUE(std::holds_alternative<SimOptions>(parsed));
  const SimOptions& o = std::get<SimOptions>(parsed);
  EXPECT_EQ(o.runs, 1);
  EXPECT_EQ(o.jobs, 0);
  EXPECT_EQ(o.policy, "casual");
  EXPECT_EQ(o.sessionsPerDay, 5);
  EXPECT_EQ(o.sessionMinutes, 15);
  EXPECT_FALSE(o.adverts);
  EXPECT_EQ(o.tablesDir, "/tables");
}

TEST(SimOptions, AWorkerIsGivenTheSameOptionsAndItsSeed) {
  auto parsed = Parse({"--days", "3", "--seed", "10", "--runs", "4", "--policy", "idle", "--adverts", "on", "--out", "o"});
  ASSERT_TRUE(std::holds_alternative<SimOptions>(parsed));
  const SimOptions& o = std::get<SimOptions>(parsed);
  const std::vector<std::string> words = WorkerArguments(o, 12);
  auto again = Parse(words);
  ASSERT_TRUE(std::holds_alternative<SimOptions>(again));
  const SimOptions& w = std::get<SimOptions>(again);
  EXPECT_EQ(w.days, 3);
  EXPECT_EQ(w.seed, 10u);
  EXPECT_EQ(w.runs, 4);
  EXPECT_EQ(w.policy, "idle");
  EXPECT_TRUE(w.adverts);
  EXPECT_EQ(w.outDir, "o");
  ASSERT_TRUE(w.workerSeed);
  EXPECT_EQ(*w.workerSeed, 12u);
}

struct Refused {
  std::vector<std::string> words;
  std::string message;  // a part of the message
};

TEST(SimOptions, RefusesWhatCannotBeRunWithAMessage) {
  const std::vector<std::string> base = {"--seed", "1", "--out", "o"};
  const std::vector<Refused> cases = {
      {{"--days", "-1"}, "--days takes a whole number of days, 1 to 365, not \"-1\""},
      {{"--days", "0"}, "1 to 365"},
      {{"--days", "100000"}, "1 to 365"},
      {{"--days", "2.5"}, "whole number"},
      {{"--days", "30", "--policy", "lucky"}, "unknown policy \"lucky\" (the policies are idle, casual, greedy)"},
      {{"--days", "30", "--sessions-per-day", "0"}, "--sessions-per-day takes a whole number of sessions, 1 to 48"},
      {{"--days", "30", "--sessions-per-day", "-3"}, "1 to 48"},
      {{"--days", "30", "--session-minutes", "99999"}, "--session-minutes takes a whole number of minutes, 1 to 1440"},
      {{"--days", "30", "--sessions-per-day", "48", "--session-minutes", "31"}, "48 sessions of 31 minutes do not fit in a day"},
      {{"--days", "30", "--runs", "0"}, "--runs takes a whole number of runs, 1 to 10000"},
      {{"--days", "30", "--jobs", "-2"}, "--jobs takes a whole number of jobs"},
      {{"--days", "30", "--adverts", "maybe"}, "--adverts takes on or off"},
      {{"--days", "30", "--colour", "red"}, "unknown or incomplete option \"--colour\""},
      {{"--days", "30", "--runs"}, "unknown or incomplete option \"--runs\""},
  };
  for (const Refused& c : cases) {
    std::vector<std::string> words = base;
    words.insert(words.end(), c.words.begin(), c.words.end());
    auto parsed = Parse(words);
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << c.message;
    EXPECT_NE(std::get<UsageError>(parsed).message.find(c.message), std::string::npos)
        << std::get<UsageError>(parsed).message;
  }
}

TEST(SimOptions, TheDaysTheSeedAndTheFolderMustBeGiven) {
  const std::vector<Refused> cases = {
      {{"--seed", "1", "--out", "o"}, "--days is needed"},
      {{"--days", "1", "--out", "o"}, "--seed is needed"},
      {{"--days", "1", "--seed", "1"}, "--out is needed"},
      {{"--days", "1", "--seed", "x", "--out", "o"}, "--seed takes a whole number, 0 to 2^64-1, not \"x\""},
      {{"--days", "1", "--seed", "18446744073709551615", "--runs", "2", "--out", "o"}, "past the largest seed"},
  };
  for (const Refused& c : cases) {
    auto parsed = Parse(c.words);
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << c.message;
    EXPECT_NE(std::get<UsageError>(parsed).message.find(c.message), std::string::npos)
        << std::get<UsageError>(parsed).message;
  }
  EXPECT_TRUE(std::holds_alternative<SimOptions>(Parse({"--days", "1", "--seed", "18446744073709551615", "--out", "o"})));
}

}  // namespace
}  // namespace anvil
