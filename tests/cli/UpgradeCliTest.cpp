/*
 * Checks the upgrade panel of a child game process: earning and buying a level, setting levels by
 * command, and refusing a damaged table at the start. Prices, levels and effect texts come from
 * the rows of the "upgrades" answer, and the same levels are compared with the general state. A
 * test that needs the panel buttons writes a save first, since the process reads it as it starts.
 * The table test works on a copy of the data and expects the process to stop with a message.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "platform/Clock.h"
#include "platform/DateTimeText.h"
#include "platform/SaveFileStore.h"
#include "tests/cli/CliProcess.h"

namespace anvil {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class UpgradeCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::path(ANVIL_TEST_TMP) / ("cli-upgrades-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    cli_.reset();
    // The process goes first, as it works in this folder.
    fs::remove_all(folder_);
  }
  void Start(std::vector<std::string> extra = {}) {
    cli_ = std::make_unique<CliProcess>(StandardCliArgs(folder_ / "data", std::move(extra)), folder_ / "stderr.txt");
  }
  // Marks the first-play guide done, so that the panel buttons answer from the start.
  void SkipGuide() {
    FakeClock clock(*ParseIso8601("2024-03-01T12:00:00"));
    SaveFileStore store(folder_ / "data", &clock);
    // Call SkipGuide before Start. An ASSERT in a helper leaves the helper alone, so after a
    // failure here the test itself still goes on.
    ASSERT_TRUE(store.Write("Save.txt?tag=PFir", true).ok());
    ASSERT_TRUE(store.Flush().ok());
  }
  json Ok(const std::string& line) {
    json answer = cli_->Send(line);
    EXPECT_TRUE(answer["ok"].get<bool>()) << line << ": " << answer.dump();
    return answer;
  }
  // Asks for the rows anew at every call, so a row held from before a purchase keeps its old
  // values and can be compared with a later one.
  json RowOf(const std::string& key) {
    const json answer = Ok("upgrades");
    for (const json& row : answer["rows"]) {
      if (row["key"] == key) return row;
    }
    ADD_FAILURE() << "no row " << key;
    return {};
  }

  fs::path folder_;
  std::unique_ptr<CliProcess> cli_;
};

TEST_F(UpgradeCliTest, ANewPlayerEarnsCoinsAndBuysTheFirstWarriorLevel) {
  SkipGuide();
  Start();
  const json before = RowOf("WUp0");
  EXPECT_EQ(before["level"], 0);
  EXPECT_EQ(before["price"], 10.0);
  EXPECT_EQ(before["priceText"], "10");
  EXPECT_EQ(before["currency"], "coin");
  EXPECT_EQ(before["cur"], "0%");
  EXPECT_EQ(before["next"], "1%");
  EXPECT_EQ(before["mark"], false) << "nothing to pay with yet";
  // The warrior fights and earns until the first level can be paid.
  double coins = 0.0;
  // Stops at the first second with enough coins, or after two minutes. The sum can pass 10, which
  // is why the later check subtracts the price from what was really there.
  for (int second = 0; second < 120 && coins < 10.0; ++second) {
    Ok("advance 1");
    coins = Ok("state")["coin"].get<double>();
  }
  ASSERT_GE(coins, 10.0);
  EXPECT_EQ(RowOf("WUp0")["mark"], true);
  const double damage = Ok("state")["warrior"]["totalDamage"].get<double>();
  Ok("log");
  Ok("tap WarriorBtn");
  Ok("tap WUp0BuyBtn");
  const json after = RowOf("WUp0");
  EXPECT_EQ(after["level"], 1);
  EXPECT_EQ(after["price"], 11.0);
  EXPECT_EQ(after["cur"], "1%");
  EXPECT_EQ(after["next"], "2%");
  const json state = Ok("state");
  // No "advance" is sent between reading the coins and buying, so the price of 10 is the whole
  // difference.
  EXPECT_DOUBLE_EQ(state["coin"].get<double>(), coins - 10.0);
  EXPECT_EQ(state["upgrades"]["WUp0"], 1);
  EXPECT_GT(state["warrior"]["totalDamage"].get<double>(), damage) << "one percent stronger";
  const json log = Ok("log");
  bool logged = false;
  for (const json& line : log["channel"]) logged = logged || (line["name"] == "player_up" && line["value"] == "1");
  EXPECT_TRUE(logged) << log.dump();
  // A restart keeps the level.
  Ok("restart");
  EXPECT_EQ(RowOf("WUp0")["level"], 1);
}

TEST_F(UpgradeCliTest, SetLevelClampsRefusesUnknownKeysAndListsEveryKind) {
  SkipGuide();
  Start();
  // The answer carries the level really set, 2000, and not the 5000 asked for.
  EXPECT_EQ(Ok("set level WUp0 5000")["level"], 2000);
  EXPECT_EQ(Ok("set level Ar3 4")["level"], 4);
  // Send is used directly because Ok would count the expected refusal as a failure.
  EXPECT_FALSE(cli_->Send("set level Nope 1")["ok"].get<bool>());
  EXPECT_FALSE(cli_->Send("set level WUp0 -1")["ok"].get<bool>());
  EXPECT_FALSE(cli_->Send("set level WUp0 many")["ok"].get<bool>());
  const json rows = Ok("upgrades")["rows"];
  int upgrades = 0, skills = 0, artifacts = 0;
  for (const json& row : rows) {
    for (const char* key : {"key", "level", "maxLevel", "price", "priceText", "currency", "cur", "next", "mark", "max"}) {
      EXPECT_TRUE(row.contains(key)) << row.dump() << " lacks " << key;
    }
    const std::string kind = row["kind"];
    upgrades += kind == "upgrade";
    skills += kind == "skill";
    artifacts += kind == "artifact";
    if (row["key"] == "WUp0") {
      EXPECT_EQ(row["max"], true);
      EXPECT_EQ(row["priceText"], "Max");
      EXPECT_EQ(row["root"], 0);
      // 80 roots for 2000 levels works out at one for 25. Setting the level does not hand them
      // over: the row still has 0 and shows a claim waiting.
      EXPECT_EQ(row["claim"], true) << "2000 levels earn 80 roots";
    }
  }
  EXPECT_EQ(skills, 4);
  // Lower bounds let the tables gain rows without breaking the test.
  EXPECT_GE(upgrades, 25);
  EXPECT_GE(artifacts, 18);
  EXPECT_EQ(Ok("state")["artifacts"]["Ar3"], 4);
}

TEST_F(UpgradeCliTest, ABrokenUpgradeTableStopsTheStartNamingFileLineAndColumn) {
  const fs::path tables = folder_ / "tables";
  fs::copy(ANVIL_SOURCE_DATA_DIR, tables, fs::copy_options::recursive);
  std::ifstream in(tables / "Upgrades.csv");
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  // The leading newline ties the match to the start of a row, so a key that merely ends in "Up1"
  // is left alone.
  const std::string broken = std::regex_replace(text.str(), std::regex("\nUp1,WarriorUpgrade_MakeMax,forge,Forge stock,anvil,,20,"),
                                                "\nUp1,WarriorUpgrade_MakeMax,forge,Forge stock,anvil,,twenty,");
  // If the row in the table changes, the pattern no longer matches and the game would start on
  // good data. Stopping here shows that the pattern needs updating.
  ASSERT_NE(broken, text.str());
  // The line of the broken row, counted from 1 at the header.
  const std::string original = text.str();
  const size_t at = original.find("\nUp1,");
  const long line = std::count(original.begin(), original.begin() + static_cast<long>(at) + 1, '\n') + 1;
  // The unnamed stream closes at the end of this statement, so the text is on disk before the
  // process starts.
  std::ofstream(tables / "Upgrades.csv") << broken;
  std::vector<std::string> args = StandardCliArgs(folder_ / "data");
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    // The standard arguments already name a tables folder, so its value is replaced in place.
    if (args[i] == "--tables") args[i + 1] = tables.string();
  }
  cli_ = std::make_unique<CliProcess>(args, folder_ / "stderr.txt");
  // With its input closed, a process that did start would end by itself instead of leaving Wait
  // hanging.
  cli_->CloseInput();
  EXPECT_EQ(cli_->Wait(), 1);
  const std::string wanted =
      "Upgrades.csv:" + std::to_string(line) + ": column \"MaxLevel\": \"twenty\" is not a whole number";
  EXPECT_NE(cli_->ErrorOutput().find(wanted), std::string::npos)
      << cli_->ErrorOutput();
}

}  // namespace
}  // namespace anvil
