// anvil-sim as a designer runs it: reproducible files, a save that anvil-cli reads back as the last row
// says, and clear refusals that leave nothing looking complete.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/sim/ChildProcess.h"
#include "app/sim/PlayMinute.h"
#include "tests/TestFolder.h"
#include "tests/cli/CliProcess.h"

namespace anvil {
namespace {

namespace fs = std::filesystem;

// Drives the anvil-sim program as a child process and judges it from outside, by its exit status,
// its captured output and the files it leaves. RunSim starts the program, waits for it and hands
// back an Ended, while ShortRuns builds the command line shared by the runs that are meant to
// succeed. One test compares two runs of the same command, and another opens a run's save with
// anvil-cli and holds it against the last CSV row. The other two give the program bad arguments,
// unusable folders or broken tables, and check both the message and what remains on disk.
struct Ended {
  int status = -1;
  std::string out;
  std::string err;
};

// A file that cannot be opened reads as an empty string, with no error, so a caller that needs the
// file to exist must check for content as well.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs anvil-sim with `args` to its end.
Ended RunSim(const std::vector<std::string>& args, const fs::path& scratch) {
  const fs::path out = scratch / "sim.out", err = scratch / "sim.err";
  // Truncating matters because several runs in a test share one scratch folder: without it, text
  // from a longer earlier run could trail behind the new output.
  const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::string error;
  const pid_t pid = StartChild({ANVIL_SIM_PATH, args, {}, o, e, false}, error);
  ::close(o);
  ::close(e);
  // ADD_FAILURE does not leave the function, so the return is needed here; the default status of
  // -1 then differs from any status the tests expect.
  if (pid < 0) {
    ADD_FAILURE() << error;
    return {};
  }
  const int status = WaitChild(pid);
  // A child ended by a signal is reported as 128 plus the signal number, as shells do: signal 11
  // gives 139, which cannot be taken for the 0, 1 or 2 the tests look for. The output is read only
  // after the wait, when the child has finished writing.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadAll(out), ReadAll(err)};
}

// One day of two sessions of three minutes gives six rows a run, and two runs from seed 4 use
// seeds 4 and 5. The extra arguments go last so that a test can repeat a flag, such as "--runs 1"
// after "--runs 2"; the tests count on the later value winning.
std::vector<std::string> ShortRuns(const fs::path& out, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"--days", "1", "--sessions-per-day", "2", "--session-minutes", "3", "--seed", "4",
                                   "--runs", "2", "--jobs", "2", "--policy", "greedy", "--tables", ANVIL_SOURCE_DATA_DIR,
                                   "--out", out.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test on the
// eight signature bytes. A missing or empty file gives false.
bool IsPng(const fs::path& file) { return ReadAll(file).rfind("\x89PNG\r\n\x1a\n", 0) == 0; }

TEST(SimProgram, TheSameCommandWritesTheSameRows) {
  const fs::path scratch = test::FreshTestFolder("sim-program");
  const Ended a = RunSim(ShortRuns(scratch / "a"), scratch);
  ASSERT_EQ(a.status, 0) << a.err;
  const Ended b = RunSim(ShortRuns(scratch / "b"), scratch);
  ASSERT_EQ(b.status, 0) << b.err;
  for (const char* run : {"runs/seed-4.csv", "runs/seed-5.csv"}) {
    const std::string rows = ReadAll(scratch / "a" / run);
    // A missing file would count 0 lines, so the comparison below cannot let the test pass on two
    // absent files.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 7) << run;  // the header and six minutes
    EXPECT_EQ(ReadAll(scratch / "b" / run), rows) << run;
  }
  // Guards against a program that ignores its seed, which would pass the comparison above just as
  // well.
  EXPECT_NE(ReadAll(scratch / "a/runs/seed-4.csv"), ReadAll(scratch / "a/runs/seed-5.csv"));

  const auto summary = nlohmann::json::parse(ReadAll(scratch / "a/summary.json"));
  EXPECT_EQ(summary.at("runs"), 2);
  EXPECT_EQ(summary.at("policy"), "greedy");
  // The figure is for a single run, 1 x 2 x 3 = 6, not the 12 minutes both runs play together.
  EXPECT_EQ(summary.at("play_minutes"), 6);
  EXPECT_EQ(summary.at("chapters").size(), 8u);
  for (const char* chart : {"chapter.png", "coins.png", "time-to-chapter.png"}) {
    EXPECT_TRUE(IsPng(scratch / "a/charts" / chart)) << chart;
  }
  EXPECT_NE(a.err.find("2/2 runs"), std::string::npos) << a.err;  // the progress on standard error
  EXPECT_NE(a.out.find("2 runs of 1 days (greedy)"), std::string::npos) << a.out;
}

TEST(SimProgram, TheRunsSaveIsWhereItsLastRowSays) {
  const fs::path scratch = test::FreshTestFolder("sim-program");
  const Ended ran = RunSim(ShortRuns(scratch / "out", {"--runs", "1"}), scratch);
  ASSERT_EQ(ran.status, 0) << ran.err;
  const auto rows = ReadPlayMinutes(scratch / "out/runs/seed-4.csv");
  ASSERT_FALSE(rows.empty());
  const PlayMinute& last = rows.back();
  // The driver opens the player's save at the moment the run closed the game.
  CliProcess cli({"--data", (scratch / "out/saves/seed-4").string(), "--tables", ANVIL_SOURCE_DATA_DIR, "--now", last.clock},
                 scratch / "cli.err");
  const auto state = cli.Send("state");
  // Compared exactly, with no tolerance: the amount must come through the CSV text and the
  // driver's JSON as the same double.
  EXPECT_EQ(state.at("coin").get<double>(), last.coin);
  EXPECT_EQ(state.at("diamond").get<double>(), last.diamond);
  EXPECT_EQ(state.at("stage").at("chapter").get<int>(), last.chapter);
  EXPECT_EQ(state.at("stage").at("stage").get<int>(), last.stage);
  EXPECT_EQ(state.at("stage").at("chapNum").get<int>(), last.chaptersOpen);
  for (size_t kind = 0; kind < last.bestTier.size(); ++kind) {
    EXPECT_EQ(state.at("equip").at(kind).at("maxMakeTearLevel").get<int>(), last.bestTier[kind]) << "kind " << kind;
  }
  EXPECT_GT(last.bestTier[0], 1);  // the run played: the save is not a fresh one
  cli.Send("quit");
}

// In these cases status 2 stands for a bad argument and status 1 for an output folder that cannot
// be used. The message is a fragment looked for in standard error, not the whole text.
struct BadCommand {
  std::vector<std::string> args;
  int status;
  std::string message;
};

TEST(SimProgram, RefusesBadInputWithAMessageAndAStatus) {
  const fs::path scratch = test::FreshTestFolder("sim-program");
  const fs::path out = scratch / "out";
  // A plain file serves two cases: as the output path itself, and as the parent of one, where no
  // folder can be created.
  std::ofstream(scratch / "a-file") << "not a folder\n";
  fs::create_directories(scratch / "someone-elses");
  std::ofstream(scratch / "someone-elses/notes.txt") << "keep me\n";
  const std::vector<BadCommand> cases = {
      {{"--days", "30", "--seed", "1", "--policy", "lucky", "--out", out.string()}, 2, "unknown policy \"lucky\""},
      {{"--days", "-4", "--seed", "1", "--out", out.string()}, 2, "--days takes a whole number of days, 1 to 365"},
      {{"--days", "99999", "--seed", "1", "--out", out.string()}, 2, "1 to 365"},
      {{"--days", "3", "--seed", "1", "--sessions-per-day", "0", "--out", out.string()}, 2, "--sessions-per-day"},
      {{"--days", "3", "--seed", "1", "--out", (scratch / "a-file").string()}, 1, "is not a folder"},
      {{"--days", "3", "--seed", "1", "--out", (scratch / "a-file/below").string()}, 1, "cannot make the output folder"},
      {{"--days", "3", "--seed", "1", "--out", (scratch / "someone-elses").string()}, 1, "holds other files"},
  };
  for (const BadCommand& c : cases) {
    const Ended e = RunSim(c.args, scratch);
    EXPECT_EQ(e.status, c.status) << c.message << "\n" << e.err;
    EXPECT_NE(e.err.find("anvil-sim: "), std::string::npos) << e.err;
    EXPECT_NE(e.err.find(c.message), std::string::npos) << e.err;
    if (c.status == 2) {
      EXPECT_NE(e.err.find("usage: anvil-sim"), std::string::npos) << e.err;
    }
  }
  // Checked once after the loop, since the four bad-argument cases all name this folder and none
  // of them may create it.
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(ReadAll(scratch / "someone-elses/notes.txt"), "keep me\n");
}

TEST(SimProgram, BrokenTablesStopItBeforeAnyRunAndLeaveNothingComplete) {
  const fs::path scratch = test::FreshTestFolder("sim-program");
  const fs::path tables = scratch / "tables";
  fs::copy(ANVIL_SOURCE_DATA_DIR, tables, fs::copy_options::recursive);
  // The row is added to a copy, which leaves the source tables as they are for the other tests.
  std::ofstream(tables / "Chapters.csv", std::ios::app) << "9,Beyond,x,0\n";
  const fs::path out = scratch / "out";
  // A previous, complete result in the folder must not survive as if it were this one's.
  ASSERT_EQ(RunSim(ShortRuns(out, {"--runs", "1"}), scratch).status, 0);
  ASSERT_TRUE(fs::exists(out / "summary.json"));

  // ShortRuns already names the good tables, so the command carries "--tables" twice and the
  // broken copy must win by coming last.
  std::vector<std::string> args = ShortRuns(out, {"--runs", "1"});
  args.push_back("--tables");
  args.push_back(tables.string());
  const Ended e = RunSim(args, scratch);
  EXPECT_EQ(e.status, 1);
  EXPECT_NE(e.err.find("anvil-sim: "), std::string::npos);
  EXPECT_NE(e.err.find("Chapters.csv"), std::string::npos) << e.err;
  // Both commands use seed 4 and the same folder, so the failing run has to clear away the earlier
  // results, not merely avoid writing new ones.
  EXPECT_FALSE(fs::exists(out / "summary.json"));
  EXPECT_FALSE(fs::exists(out / "runs/seed-4.csv"));
  EXPECT_FALSE(fs::exists(out / "charts"));
}

}  // namespace
}  // namespace anvil
