/*
 * Runs operator commands in process and checks their JSON answers, the stored state and the audit
 * trail. The fixture gives each test an empty storage with three players, and Run wraps the words
 * in a context with a fixed clock and an actor before handing them to RunAdminCommand. The suite
 * is instantiated for SQLite and for PostgreSQL, so expectations must hold on both. The last test
 * goes through RunAdmin instead, with string streams for input and output, to cover how the
 * password is read.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "../TestFolder.h"
#include "server/Admin.h"
#include "server/AdminCommands.h"
#include "server/PasswordHash.h"
#include "server/PgStorage.h"
#include "server/SqliteStorage.h"
#include "tests/server/PgTestDatabase.h"

namespace anvil::server {
namespace {

using json = nlohmann::json;

constexpr std::int64_t kNow = 1'709'294'400;  // 2024-03-01T12:00:00Z

// The operator's commands as both faces run them, on both storages: what each change records in the
// audit trail, and how a change made from a stale view is refused.
class AdminCommandsTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgres") {
      std::string why;
      auto db = test::FreshPgDatabase(&why);
      // Without a PostgreSQL database the test is skipped with the reason. The skip leaves SetUp
      // with storage_ still null, which is harmless because the test body does not run then.
      if (!db) GTEST_SKIP() << why;
      storage_ = std::make_unique<PgStorage>(*db, 8);
    } else {
      storage_ = std::make_unique<SqliteStorage>(test::FreshTestFolder("commands") / "anvil.db");
    }
    // Two nicknames contain "ada" in different letter case and one holds markup, which the search
    // test relies on. The pseudonym is "P-" plus the game id, as the ranking test expects.
    for (const auto& [uuid, nickname] : std::vector<std::pair<std::string, std::string>>{
             {"game-1", "Ada <b>Smith</b>"}, {"game-2", "adalind"}, {"game-3", "Bob"}}) {
      storage_->UpsertPlayer({uuid, nickname, "AOS", "P-" + uuid, 1, kNow - 100, kNow - 100, false});
    }
  }
  json Run(std::vector<std::string> positional, std::map<std::string, std::string> options = {},
           std::vector<std::string> flags = {}, std::string actor = "console:ada") {
    // Every call builds its own context, so threads calling Run at once share nothing but the
    // storage.
    CommandContext context{*storage_, kNow, std::move(actor)};
    return RunAdminCommand(context, {std::move(positional), std::move(options), std::move(flags)});
  }
  std::unique_ptr<Storage> storage_;
};

INSTANTIATE_TEST_SUITE_P(Storage, AdminCommandsTest, ::testing::Values("sqlite", "postgres"));

TEST_P(AdminCommandsTest, EveryChangeIsRecordedWithWhoWhenAndTheValuesBeforeAndAfter) {
  // Given in lower case; the later commands and the audit trail know the coupon as SPRING.
  ASSERT_TRUE(Run({"coupon", "add", "spring"}, {{"--item", "GEM"}, {"--count", "5"}, {"--limit", "2"}})["ok"]);
  // No revision is passed here, and the edit is accepted: the check for a stale view applies when
  // one is given.
  ASSERT_TRUE(Run({"coupon", "edit", "SPRING"}, {{"--limit", "3"}})["ok"]);
  ASSERT_TRUE(Run({"player", "block", "game-3"}, {}, {}, "command line:root")["ok"]);
  // Goes to the three players from SetUp, hence the sent count of 3 in the trail.
  ASSERT_TRUE(Run({"postbox", "send"}, {{"--item", "GOLD"}, {"--count", "7"}}, {"--all"})["ok"]);
  ASSERT_TRUE(Run({"ranking", "create", "stage"})["ok"]);
  ASSERT_TRUE(Run({"ranking", "season", "stage", "1"}, {{"--starts", "2024-03-01T00:00:00Z"}, {"--ends", "2024-04-01T00:00:00Z"}})["ok"]);
  // The season was to run until April, so ending it moves its end to the fixed clock, noon on
  // March 1.
  ASSERT_TRUE(Run({"ranking", "end-season", "stage", "1"})["ok"]);
  // Reads and refusals record nothing.
  Run({"coupon", "list"});
  // Refused because there is no such coupon, so it must leave no entry.
  Run({"coupon", "disable", "NOSUCH"});
  Run({"player", "show", "game-1"});

  const json trail = Run({"audit", "list"})["entries"];
  // Seven changes were made above. This has to stop the test on a mismatch, since the loop below
  // indexes the trail by the expected rows.
  ASSERT_EQ(trail.size(), 7u) << trail.dump(1);
  struct Expected {
    const char* action;
    const char* target;
    const char* actor;
    json before;
    json after;
  };
  // Newest first; only the members that show the change are compared.
  const std::vector<Expected> expected = {
      {"ranking end-season", "stage 1", "console:ada", {{"ends", "2024-04-01T00:00:00Z"}}, {{"ends", "2024-03-01T12:00:00Z"}}},
      {"ranking season", "stage 1", "console:ada", nullptr, {{"season", 1}}},
      {"ranking create", "stage", "console:ada", nullptr, {{"uid", "stage"}}},
      {"postbox send", "all players", "console:ada", nullptr, {{"item", "GOLD"}, {"count", 7}, {"sent", 3}}},
      {"player block", "game-3", "command line:root", {{"blocked", false}}, {{"blocked", true}}},
      {"coupon edit", "SPRING", "console:ada", {{"limit", 2}}, {{"limit", 3}}},
      {"coupon add", "SPRING", "console:ada", nullptr, {{"code", "SPRING"}, {"item", "GEM"}, {"count", 5}, {"limit", 2}}},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const json& entry = trail[i];
    const Expected& e = expected[i];
    EXPECT_EQ(entry["action"], e.action) << i;
    EXPECT_EQ(entry["target"], e.target) << e.action;
    EXPECT_EQ(entry["actor"], e.actor) << e.action;
    EXPECT_EQ(entry["at"], "2024-03-01T12:00:00Z") << e.action;
    // Compares just the members listed in the expected part, so other members of a record do not
    // matter. A null part is strict: the recorded value must be null too, as for something that
    // did not exist before.
    auto contains = [](const json& whole, const json& part) {
      if (part.is_null()) return whole.is_null();
      for (const auto& [key, value] : part.items()) {
        // The key is looked for first because reading a missing key from a const json object is
        // undefined.
        if (!whole.contains(key) || whole[key] != value) return false;
      }
      return true;
    };
    EXPECT_TRUE(contains(entry["before"], e.before)) << e.action << ": " << entry["before"];
    EXPECT_TRUE(contains(entry["after"], e.after)) << e.action << ": " << entry["after"];
  }
}

TEST_P(AdminCommandsTest, ACouponChangeFromAStaleViewIsRefusedAndChangesNothing) {
  const json shown = Run({"coupon", "add", "SPRING"}, {{"--item", "GEM"}, {"--limit", "10"}})["coupon"];
  // The answer to a change carries the revision of the coupon as it then stands. The next edit
  // makes this one stale.
  const std::string revision = shown["revision"];
  // Another operator changes the limit after the first one opened the coupon.
  ASSERT_TRUE(Run({"coupon", "edit", "SPRING"}, {{"--limit", "20"}, {"--revision", revision}})["ok"]);
  for (const auto& [action, options] : std::vector<std::pair<std::string, std::map<std::string, std::string>>>{
           {"edit", {{"--limit", "30"}, {"--revision", revision}}}, {"disable", {{"--revision", revision}}}}) {
    const json refused = Run({"coupon", action, "SPRING"}, options);
    EXPECT_FALSE(refused["ok"]) << action;
    EXPECT_NE(refused["error"].get<std::string>().find("changed by someone else"), std::string::npos) << refused;
  }
  const json now = Run({"coupon", "show", "SPRING"})["coupon"];
  EXPECT_EQ(now["limit"], 20);
  EXPECT_EQ(now["disabled"], false);
  // The add and the first edit. The two refused commands are not recorded.
  EXPECT_EQ(Run({"audit", "list"})["entries"].size(), 2u);
}

// Starts eight edits with the same revision. Whichever is applied first makes the revision stale
// for the other seven, so exactly one may succeed.
TEST_P(AdminCommandsTest, ParallelEditsOfOneCouponFromTheSameViewApplyOnce) {
  const std::string revision = Run({"coupon", "add", "SPRING"}, {{"--item", "GEM"}})["coupon"]["revision"];
  constexpr int kEditors = 8;
  // Sized before the threads start, so each writes to an element of its own and no lock is needed.
  // They are read after the joins.
  std::vector<json> answers(kEditors);
  std::vector<std::thread> editors;
  for (int i = 0; i < kEditors; ++i) {
    editors.emplace_back([&, i] {
      // The limit tells the editors apart: if number 3 wins, the stored limit must be 103.
      answers[i] = Run({"coupon", "edit", "SPRING"}, {{"--limit", std::to_string(100 + i)}, {"--revision", revision}});
    });
  }
  for (auto& t : editors) t.join();
  int applied = -1, done = 0;
  for (int i = 0; i < kEditors; ++i) {
    if (answers[i]["ok"]) applied = i, ++done;
  }
  // Must stop the test when no edit was applied, as applied would still be -1 and the next check
  // would mean nothing.
  ASSERT_EQ(done, 1);
  EXPECT_EQ(Run({"coupon", "show", "SPRING"})["coupon"]["limit"], 100 + applied);
  EXPECT_EQ(Run({"audit", "list"})["entries"].size(), 2u);
}

TEST_P(AdminCommandsTest, AnOperatorsPasswordIsKeptAsAnArgon2idHashAndNeverRecorded) {
  const std::string password = "correct horse battery";
  // Run has no parameter for a password, so the context is built by hand.
  CommandContext context{*storage_, kNow, "command line:root", password};
  ASSERT_TRUE(RunAdminCommand(context, {{"operator", "add", "Ada"}, {{"--role", "editor"}}, {}})["ok"]);
  // Added as Ada and found as ada; adding ADA further down is refused as the same operator.
  const auto stored = storage_->FindOperator("ada");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->role, "editor");
  // Searching backwards from position 0 can match at the start alone, so this tests for a prefix.
  EXPECT_EQ(stored->passwordHash.rfind("$argon2id$", 0), 0u);
  EXPECT_TRUE(PasswordMatches(stored->passwordHash, password));
  EXPECT_FALSE(PasswordMatches(stored->passwordHash, "correct horse batterY"));
  // Searches the whole trail as text, so a leak in any member would be found, first of the
  // password and then of its hash.
  EXPECT_EQ(Run({"audit", "list"}).dump().find("horse"), std::string::npos);
  EXPECT_EQ(Run({"audit", "list"}).dump().find("argon2"), std::string::npos);
  EXPECT_FALSE(RunAdminCommand(context, {{"operator", "add", "ADA"}, {{"--role", "viewer"}}, {}})["ok"]);

  struct Case {
    const char* name;
    std::string operatorName, role, password;
  };
  for (const Case& c : std::vector<Case>{{"a short password", "bob", "viewer", "short"},
                                         {"an unknown role", "bob", "admin", password},
                                         {"a name with a space", "bob smith", "viewer", password}}) {
    CommandContext bad{*storage_, kNow, "command line:root", c.password};
    // Unusable input throws CommandError, whereas a name already taken gives an answer with ok set
    // to false.
    EXPECT_THROW(RunAdminCommand(bad, {{"operator", "add", c.operatorName}, {{"--role", c.role}}, {}}), CommandError) << c.name;
  }
  EXPECT_EQ(storage_->ListOperators().size(), 1u);
}

TEST_P(AdminCommandsTest, PlayersAreFoundByGameIdOrByPartOfTheirNickname) {
  auto found = [&](const std::string& text) {
    std::vector<std::string> ids;
    // Kept in a variable because the loop below runs over a part of it; a temporary would be gone
    // before the first step.
    const json answer = Run({"player", "search", text});
    for (const json& p : answer["players"]) ids.push_back(p["uuid"]);
    // Sorted so that the comparison does not depend on the order of the answer.
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  EXPECT_EQ(found("game-2"), (std::vector<std::string>{"game-2"}));
  EXPECT_EQ(found("ADA"), (std::vector<std::string>{"game-1", "game-2"}));
  EXPECT_EQ(found("<b>"), (std::vector<std::string>{"game-1"}));
  EXPECT_EQ(found("game"), (std::vector<std::string>{}));  // a game id is matched whole
  // The percent sign is taken literally and not as a wildcard, which would have matched all three
  // players.
  EXPECT_EQ(found("%"), (std::vector<std::string>{}));
}

TEST_P(AdminCommandsTest, ARankingRowIsRemovedByItsPseudonymAndASeasonEndsNow) {
  ASSERT_TRUE(Run({"ranking", "create", "stage"})["ok"]);
  ASSERT_TRUE(Run({"ranking", "season", "stage", "1"}, {{"--starts", "2024-02-01T00:00:00"}, {"--ends", "2024-04-01T00:00:00"}})["ok"]);
  storage_->RecordScore("stage", 1, "game-1", "US", 50, "{}", kNow);
  storage_->RecordScore("stage", 1, "game-2", "US", 40, "{}", kNow);
  // The scores were recorded for season 1, and without the option the command looks in the total
  // ranking.
  EXPECT_FALSE(Run({"ranking", "remove-record", "stage", "P-game-1"})["ok"]);  // not in the total ranking
  ASSERT_TRUE(Run({"ranking", "remove-record", "stage", "P-game-1"}, {{"--season", "1"}})["ok"]);
  const json rows = Run({"ranking", "records", "stage"}, {{"--season", "1"}})["records"];
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["pseudonym"], "P-game-2");
  ASSERT_TRUE(Run({"ranking", "end-season", "stage", "1"})["ok"]);
  // The season now ends exactly at kNow and is no longer current at that moment, so the end itself
  // does not belong to the season.
  EXPECT_FALSE(storage_->CurrentSeason("stage", kNow));
  EXPECT_FALSE(Run({"ranking", "end-season", "stage", "1"})["ok"]);  // it has ended already
}

// The command line reads the new operator's password from its input, never from its words.
TEST(AdminOperatorLine, TheCommandLineReadsThePasswordFromItsInput) {
  const auto folder = test::FreshTestFolder("operator-line");
  const std::string db = (folder / "anvil.db").string();
  std::istringstream in("a long enough password\n");
  std::ostringstream out, err;
  ASSERT_EQ(RunAdmin({"--db", db, "--create", "operator", "add", "ada", "--role", "viewer"}, kNow, in, out, err), 0)
      << out.str() << err.str();
  // The whole object is compared, so the answer may hold neither the password nor its hash.
  EXPECT_EQ(json::parse(out.str())["operator"], (json{{"name", "ada"}, {"role", "viewer"}}));
  SqliteStorage storage(db);
  EXPECT_TRUE(PasswordMatches(storage.FindOperator("ada")->passwordHash, "a long enough password"));
  EXPECT_EQ(storage.ListAudit(10).at(0).actor.rfind("command line:", 0), 0u);
  // With empty input there is no password to read: the command must exit with 2 and store no
  // operator.
  std::istringstream none("");
  std::ostringstream out2, err2;
  EXPECT_EQ(RunAdmin({"--db", db, "operator", "add", "bob", "--role", "viewer"}, kNow, none, out2, err2), 2);
  EXPECT_FALSE(storage.FindOperator("bob"));
}

}  // namespace
}  // namespace anvil::server
