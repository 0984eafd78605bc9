/*
 * Starts the built server program with its admin command and judges it from outside, by exit
 * status, the JSON on its output and the usage text on its errors. The tests expect 0 for success,
 * 2 for words that cannot be accepted and 1 for a missing database. Each test has a fresh folder,
 * and where a database is needed the first successful call makes it with --create.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "../ServerProcess.h"
#include "../TestFolder.h"

namespace anvil {
namespace {

using json = nlohmann::json;

// The operator's command line on an SQLite file of its own: what it takes, what it refuses, and its times.
class AdminProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::FreshTestFolder("admin");
    db_ = (folder_ / "anvil.db").string();
  }
  // Takes the words by value, since it puts admin in front of them and the callers' lists must
  // stay as they are.
  test::ProgramRun Run(std::vector<std::string> words) {
    words.insert(words.begin(), "admin");
    return test::RunProgram(ANVIL_SERVER_PATH, words, folder_);
  }
  std::filesystem::path folder_;
  std::string db_;
};

TEST_F(AdminProgramTest, UnknownMisplacedAndExtraWordsAreRefusedAndChangeNothing) {
  // Makes the database first, so that the refusals below come from the words and not from a
  // missing file.
  ASSERT_EQ(Run({"--db", db_, "--create", "coupon", "list"}).status, 0);
  struct Case {
    const char* name;
    std::vector<std::string> words;
  };
  const std::vector<Case> cases = {
      {"a misspelt option", {"--db", db_, "coupon", "add", "SPRING", "--item", "GEM", "--limt", "5"}},
      {"an option of another command", {"--db", db_, "coupon", "add", "SPRING", "--item", "GEM", "--player", "x"}},
      {"an extra word", {"--db", db_, "coupon", "add", "SPRING", "EXTRA", "--item", "GEM"}},
      {"a global option after the command", {"--db", db_, "coupon", "add", "SPRING", "--item", "GEM", "--now", "2024-03-01"}},
      {"an unknown command", {"--db", db_, "coupons", "list"}},
      {"a group without its action", {"--db", db_, "coupon"}},
      {"no --db", {"coupon", "list"}},
      {"an option without its value", {"--db", db_, "coupon", "add", "SPRING", "--item"}},
  };
  for (const Case& c : cases) {
    const test::ProgramRun run = Run(c.words);
    EXPECT_EQ(run.status, 2) << c.name << ": " << run.output;
    // A missing ok counts as true, so the check passes only if the answer states false.
    EXPECT_EQ(json::parse(run.output, nullptr, false).value("ok", true), false) << c.name;
    EXPECT_NE(run.errors.find("usage: anvil-server admin"), std::string::npos) << c.name;
  }
  // Several of the refused commands would have added SPRING, so an empty list shows that they
  // stopped before writing.
  EXPECT_EQ(json::parse(Run({"--db", db_, "coupon", "list"}).output)["coupons"], json::array());
  // Spelt right, the limit is taken.
  const test::ProgramRun added = Run({"--db", db_, "coupon", "add", "SPRING", "--item", "GEM", "--limit", "5"});
  ASSERT_EQ(added.status, 0) << added.output;
  EXPECT_EQ(json::parse(added.output)["coupon"]["limit"], 5);
}

TEST_F(AdminProgramTest, ADatabaseThatDoesNotExistIsMadeOnlyWithCreate) {
  const std::string typo = (folder_ / "anvill.db").string();
  const test::ProgramRun refused = Run({"--db", typo, "coupon", "list"});
  // The words are valid here, so the status is 1 and not the 2 given for wrong usage. The message
  // has to name the option that helps.
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.output.find("--create"), std::string::npos) << refused.output;
  EXPECT_FALSE(std::filesystem::exists(typo));
  EXPECT_EQ(Run({"--db", typo, "--create", "coupon", "list"}).status, 0);
  EXPECT_TRUE(std::filesystem::exists(typo));
  // Once the file exists, the option is no longer needed.
  EXPECT_EQ(Run({"--db", typo, "coupon", "list"}).status, 0);
}

TEST_F(AdminProgramTest, HelpPrintsTheUsage) {
  for (const char* word : {"help", "--help"}) {
    const test::ProgramRun run = Run({word});
    EXPECT_EQ(run.status, 0) << word;
    EXPECT_NE(run.output.find("coupon add CODE --item ITEM"), std::string::npos) << word;
  }
}

TEST_F(AdminProgramTest, TimesAreReadWithTheirZoneAndShownInUtc) {
  struct Case {
    const char* given;
    const char* shown;
  };
  // Four spellings of one instant: 21:00 at +09:00 and 07:00 at -0500 are both 12:00 in UTC, and a
  // time without a zone is read as UTC.
  const std::vector<Case> cases = {
      {"2024-03-01T21:00:00+09:00", "2024-03-01T12:00:00Z"},
      {"2024-03-01T07:00:00-0500", "2024-03-01T12:00:00Z"},
      {"2024-03-01T12:00:00Z", "2024-03-01T12:00:00Z"},
      {"2024-03-01T12:00:00", "2024-03-01T12:00:00Z"},
  };
  int serial = 0;
  for (const Case& c : cases) {
    // The cases share one database, so each needs a coupon code of its own: ZONE1, ZONE2 and so
    // on.
    const std::string code = "ZONE" + std::to_string(++serial);
    const test::ProgramRun run =
        Run({"--db", db_, "--create", "coupon", "add", code, "--item", "GEM", "--starts", c.given, "--ends", "2030-01-01T00:00:00Z"});
    ASSERT_EQ(run.status, 0) << c.given << ": " << run.output;
    EXPECT_EQ(json::parse(run.output)["coupon"]["starts"], c.shown) << c.given;
  }
  // An offset of 25 hours, an offset with a single digit and a zone given as a word are refused,
  // not read as some other time.
  for (const char* bad : {"2024-03-01T12:00:00+25:00", "2024-03-01T12:00:00+9", "2024-03-01T12:00:00 UTC"}) {
    EXPECT_EQ(Run({"--db", db_, "coupon", "add", "BADZONE", "--item", "GEM", "--starts", bad}).status, 2) << bad;
  }
  // The test clock takes a zone too.
  const test::ProgramRun clocked = Run({"--db", db_, "--now", "2024-03-02T09:00:00+09:00", "coupon", "add", "CLOCKED", "--item", "GEM"});
  ASSERT_EQ(clocked.status, 0) << clocked.output;
  // No start was given, so the coupon starts at the clock's time: 09:00 at +09:00 is midnight in
  // UTC.
  EXPECT_EQ(json::parse(clocked.output)["coupon"]["starts"], "2024-03-02T00:00:00Z");
}

TEST_F(AdminProgramTest, TheServiceInfoExampleOfTheDocIsStoredAsWritten) {
  std::ifstream in(std::filesystem::path(ANVIL_SOURCE_DIR) / "docs" / "server.md");
  std::stringstream doc;
  doc << in.rdbuf();
  const std::string text = doc.str();
  // Has to match the document's command word for word, up to the quote that opens the record;
  // rewording the example there breaks this test.
  const std::string start = "anvil-server admin --db anvil.db service-info set --json '";
  const std::size_t at = text.find(start);
  // Also fails when the document could not be opened, because the text is empty then.
  ASSERT_NE(at, std::string::npos);
  // The record ends at the first quote followed by a line break, so it may span lines itself.
  const std::size_t end = text.find("'\n", at + start.size());
  ASSERT_NE(end, std::string::npos);
  const std::string record = text.substr(at + start.size(), end - at - start.size());
  const test::ProgramRun set = Run({"--db", db_, "--create", "service-info", "set", "--json", record});
  ASSERT_EQ(set.status, 0) << set.output;
  // Both sides are parsed before they are compared, so spacing and the order of keys do not
  // matter.
  EXPECT_EQ(json::parse(Run({"--db", db_, "service-info", "show"}).output)["record"], json::parse(record));
}

}  // namespace
}  // namespace anvil
