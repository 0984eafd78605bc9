// The driver against a careless player: two copies on one folder, huge numbers, a folder that cannot be
// written.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/TestFolder.h"
#include "tests/cli/CliProcess.h"

namespace anvil {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class HostileCli : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = test::FreshTestFolder("cli-hostile"); }
  std::unique_ptr<CliProcess> Start(const std::string& errName, std::vector<std::string> extra = {}) {
    return std::make_unique<CliProcess>(StandardCliArgs(folder_ / "data", std::move(extra)), folder_ / errName);
  }
  fs::path folder_;
};

TEST_F(HostileCli, ASecondCopyOnTheSameFolderIsRefusedAndTheLockGoesWithAKilledFirstCopy) {
  auto first = Start("first.txt");
  ASSERT_EQ(first->Send("set coin 77")["ok"], true);

  auto second = Start("second.txt");
  second->CloseInput();
  EXPECT_EQ(second->Wait(), 1);
  EXPECT_NE(second->ErrorOutput().find("is in use by another copy of the game"), std::string::npos)
      << second->ErrorOutput();
  // The first copy plays on, unharmed, and no file was left behind for the lock.
  EXPECT_EQ(first->Send("state")["coin"], 77.0);
  for (const auto& entry : fs::directory_iterator(folder_ / "data")) {
    EXPECT_EQ(entry.path().filename().string().find("lock"), std::string::npos) << entry.path();
  }

  // A crash lets the folder go: the next copy starts at once.
  first->Kill();
  auto third = Start("third.txt");
  EXPECT_EQ(third->Send("state")["ok"], true);
  // A restart in the same process takes the lock again.
  EXPECT_EQ(third->Send("restart")["ok"], true);
  EXPECT_EQ(third->Send("quit")["ok"], true);
  EXPECT_EQ(third->Wait(), 0);
}

TEST_F(HostileCli, TimeAwayIsBoundedAndTheClockStopsAtTheLastDateItCanWrite) {
  auto cli = Start("err.txt");
  for (const char* bad : {"away 1e300", "away 3153600001", "away -1", "away nan", "away inf"}) {
    const json answer = cli->Send(bad);
    EXPECT_EQ(answer["ok"], false) << bad;
  }
  // Eighty centuries in steps of a hundred years: the clock ends at the last second of year 9999.
  json answer;
  for (int i = 0; i < 81; ++i) answer = cli->Send("away 3153600000");
  EXPECT_EQ(answer["now"], "9999-12-31T23:59:59.999999");
  EXPECT_EQ(cli->Send("advance 2")["ok"], true);
  // The exit time written at quit is read back at the next start, which counts a day away at most.
  EXPECT_EQ(cli->Send("set makes 0")["ok"], true);
  EXPECT_EQ(cli->Send("restart")["ok"], true);
  const json state = cli->Send("state");
  EXPECT_EQ(state["ok"], true);
  EXPECT_GE(state["curMakeNum"].get<int>(), 0);
  EXPECT_EQ(cli->Send("quit")["ok"], true);
  EXPECT_EQ(cli->Wait(), 0);
  EXPECT_EQ(cli->ErrorOutput().find("does not parse"), std::string::npos) << cli->ErrorOutput();
}

TEST_F(HostileCli, NumberTextsStayShortAndParsesStayNumbers) {
  auto cli = Start("err.txt");
  struct Case {
    const char* command;
    const char* text;
  };
  for (const Case& c : {Case{"format -1e308", "-100.00 CX"}, Case{"format -1234.5", "-1.23 A"},
                        Case{"format 1.7976931348623157e308", "179.76 CX"}}) {
    const json answer = cli->Send(c.command);
    EXPECT_EQ(answer["text"], c.text) << c.command;
  }
  for (const char* command : {"parse new 1 CY", "parse new 999 CY", "parse new -5 CY", "parse old 1e300 ZZ"}) {
    const json answer = cli->Send(command);
    ASSERT_TRUE(answer["value"].is_number()) << command << ": " << answer.dump();
    EXPECT_TRUE(std::isfinite(answer["value"].get<double>())) << command;
  }
}

TEST_F(HostileCli, AFolderThatCannotBeWrittenIsReportedFromTheStartAndTheGamePlaysOn) {
  // The folder refuses new files once the game runs: every save fails from then on, even for root.
  auto cli = Start("err.txt");
  ASSERT_EQ(cli->Send("state")["saveTrouble"], nullptr);
  test::UnwritableFolder unwritable(folder_ / "data");
  if (!unwritable.ok()) GTEST_SKIP() << "no folder can be made unwritable here";
  ASSERT_EQ(cli->Send("set coin 5")["ok"], true);
  ASSERT_EQ(cli->Send("pause")["ok"], true);
  json state = cli->Send("state");
  ASSERT_TRUE(state["saveTrouble"].is_string()) << state.dump();
  EXPECT_NE(state["saveTrouble"].get<std::string>().find("Save.txt"), std::string::npos);
  ASSERT_EQ(cli->Send("resume")["ok"], true);
  ASSERT_EQ(cli->Send("advance 10")["ok"], true);
  // Said once, not at every frame that retried.
  EXPECT_EQ(cli->Send("quit")["ok"], true);
  EXPECT_EQ(cli->Wait(), 0);
  const std::string err = cli->ErrorOutput();
  size_t said = 0;
  for (size_t at = err.find("save not written"); at != std::string::npos; at = err.find("save not written", at + 1)) ++said;
  EXPECT_EQ(said, 1u) << err;

  // Once the folder takes writes again, the trouble clears.
  unwritable.Release();
  auto again = Start("err2.txt");
  ASSERT_EQ(again->Send("set coin 6")["ok"], true);
  ASSERT_EQ(again->Send("pause")["ok"], true);
  EXPECT_TRUE(again->Send("state")["saveTrouble"].is_null());
}

TEST_F(HostileCli, AFolderWhereNoFileCanBeMadeIsReportedBeforeAnythingIsSaved) {
  // Neither the check at start nor the save can make their files.
  fs::create_directories(folder_ / "data");
  test::UnwritableFolder unwritable(folder_ / "data");
  if (!unwritable.ok()) GTEST_SKIP() << "no folder can be made unwritable here";
  auto cli = Start("err.txt");
  const json state = cli->Send("state");
  EXPECT_TRUE(state["saveTrouble"].is_string()) << state.dump();
  EXPECT_NE(cli->ErrorOutput().find("cannot be written"), std::string::npos) << cli->ErrorOutput();
  EXPECT_EQ(cli->Send("quit")["ok"], true);
  EXPECT_EQ(cli->Wait(), 0);
}

}  // namespace
}  // namespace anvil
