// Sessions recorded with `anvil-cli --record` and played again with `anvil-cli --replay`.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/TestFolder.h"
#include "tests/cli/CliProcess.h"

namespace anvil {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class SessionRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = test::FreshTestFolder("record"); }

  // Plays `lines` on a recorded driver over `data` and returns the last answer.
  json Record(const std::vector<std::string>& lines, const fs::path& data, std::vector<std::string> extra = {}) {
    extra.insert(extra.begin(), {"--record", (folder_ / "session.rec").string()});
    CliProcess cli(StandardCliArgs(data, extra), folder_ / "record-err.txt");
    json last;
    for (const std::string& line : lines) last = cli.Send(line);
    cli.CloseInput();
    EXPECT_EQ(cli.Wait(), 0) << cli.ErrorOutput();
    return last;
  }
  // Runs `anvil-cli ARGS`, its input closed at once; returns the exit status and keeps the output.
  int Run(const std::vector<std::string>& args) {
    CliProcess cli(args, folder_ / "run-err.txt");
    cli.CloseInput();
    out_.clear();
    while (auto line = cli.ReadLine()) out_ += *line + "\n";
    err_ = "";
    const int status = cli.Wait();
    err_ = cli.ErrorOutput();
    return status;
  }
  fs::path folder_;
  std::string out_, err_;
};

TEST_F(SessionRecordTest, AReplayEndsInTheStateTheRecordedSessionEndedIn) {
  // A game that already has a save, played through forging, merging, a purchase, time away and a restart.
  const fs::path data = folder_ / "data";
  Record({"tap MakeFirstBtn", "advance 2", "quit"}, data);
  const json last = Record({"set coin 5000", "tap MakeBtn", "advance 1", "tap MakeBtn", "advance 1", "state", "drag 5 6",
                            "advance 2", "pause", "away 7200", "resume", "advance 30", "restart", "advance 400",
                            "tap WarriorBtn", "key back", "advance 1", "state"},
                           data);
  ASSERT_EQ(last["ok"], true);
  ASSERT_EQ(Run({"--replay", (folder_ / "session.rec").string(), "--tables", ANVIL_SOURCE_DATA_DIR}), 0) << err_;
  const json replayed = json::parse(out_, nullptr, false);
  ASSERT_TRUE(replayed.is_object()) << out_;
  EXPECT_EQ(replayed, last);
  EXPECT_GT(last["coin"].get<double>(), 0.0);
  // The replay played on a folder of its own: the recorded game's save is as the session left it.
  EXPECT_TRUE(fs::exists(data / "Save.txt"));
}

TEST_F(SessionRecordTest, AReplayWithOtherTablesIsRefusedWithAMessage) {
  Record({"advance 1", "state"}, folder_ / "data");
  const fs::path tables = folder_ / "tables";
  fs::copy(ANVIL_SOURCE_DATA_DIR, tables, fs::copy_options::recursive);
  std::ofstream(tables / "Chapters.csv", std::ios::app) << "\n";  // one byte more
  EXPECT_EQ(Run({"--replay", (folder_ / "session.rec").string(), "--tables", tables.string()}), 1);
  EXPECT_NE(err_.find("the record was made with other tables"), std::string::npos) << err_;
  EXPECT_TRUE(out_.empty()) << out_;
}

TEST_F(SessionRecordTest, ARecordCutShortByACrashStillReplaysUpToItsLastInput) {
  const fs::path data = folder_ / "data";
  json before;
  {
    CliProcess cli(StandardCliArgs(data, {"--record", (folder_ / "session.rec").string()}), folder_ / "err.txt");
    cli.Send("tap MakeFirstBtn");
    cli.Send("advance 3");
    before = cli.Send("state");
    cli.Kill();
  }
  std::ifstream in(folder_ / "session.rec");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.find("\"end\""), std::string::npos) << "a killed session has no end line";
  ASSERT_EQ(Run({"--replay", (folder_ / "session.rec").string(), "--tables", ANVIL_SOURCE_DATA_DIR}), 0) << err_;
  EXPECT_EQ(json::parse(out_, nullptr, false), before);
}

TEST_F(SessionRecordTest, BrokenRecordsAndStartOptionsAreRefused) {
  struct Case {
    const char* label;
    std::string text;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"empty", "", "empty record"},
      {"not_json", "hello\n", "session.rec:1: not a JSON object"},
      {"other_format", "{\"format\":\"something\"}\n", "not a session record"},
      {"bad_input", "", "unknown input"},
  };
  Record({"advance 1"}, folder_ / "data");
  std::string header;
  {
    std::ifstream in(folder_ / "session.rec");
    std::getline(in, header);
  }
  for (Case c : cases) {
    SCOPED_TRACE(c.label);
    if (std::string(c.label) == "bad_input") c.text = header + "\n{\"frame\":1,\"input\":\"jump\"}\n";
    const fs::path file = folder_ / "broken" / "session.rec";
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::trunc) << c.text;
    EXPECT_EQ(Run({"--replay", file.string(), "--tables", ANVIL_SOURCE_DATA_DIR}), 1);
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
  }
  // How the game starts comes from the record alone.
  EXPECT_EQ(Run({"--replay", (folder_ / "session.rec").string(), "--seed", "3"}), 2);
  EXPECT_NE(err_.find("--replay takes the game's start from the record"), std::string::npos) << err_;
  // A folder with a game in it is not replayed over.
  EXPECT_EQ(Run({"--replay", (folder_ / "session.rec").string(), "--data", (folder_ / "data").string(), "--tables",
                 ANVIL_SOURCE_DATA_DIR}),
            1);
  EXPECT_NE(err_.find("is not empty"), std::string::npos) << err_;
}

}  // namespace
}  // namespace anvil
