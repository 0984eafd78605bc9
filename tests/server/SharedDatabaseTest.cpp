#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "../ServerProcess.h"
#include "../TestFolder.h"
#include "server/PgStorage.h"
#include "tests/server/PgTestDatabase.h"
#include "tests/server/ServerClient.h"

namespace anvil {
namespace {

using PlayORVIK::Endpoint;
using json = nlohmann::json;
using test::ServerClient;
using test::TestPlayer;
using test::TestReply;

std::string Code(const TestReply& reply) {
  if (!reply.body.is_object() || !reply.body.contains("error")) return "";
  return reply.body["error"].value("message_code", "");
}

// Four anvil-server processes on one PostgreSQL database, as a deployment behind a proxy runs them.
class SharedDatabaseTest : public ::testing::Test {
 protected:
  static constexpr int kProcesses = 4;

  void SetUp() override {
    ServerClient::ResetTs();
    folder_ = test::FreshTestFolder("shared");
    std::string why;
    auto db = test::FreshPgDatabase(&why);
    if (!db) GTEST_SKIP() << why;
    db_ = *db;
    settings_ = test::WriteServerSettings(folder_);
    for (int i = 0; i < kProcesses; ++i) {
      servers_.push_back(std::make_unique<test::ServerProcess>(
          ANVIL_SERVER_PATH,
          std::vector<std::string>{"serve", "--dev", "--db", db_, "--settings", settings_.string(), "--port", "0", "--now",
                                   test::kServerStartText},
          folder_ / ("server" + std::to_string(i) + ".err")));
      ASSERT_GT(servers_.back()->Port(), 0) << servers_.back()->ErrorOutput();
      clients_.push_back(std::make_unique<ServerClient>(servers_.back()->Port()));
    }
  }
  int Admin(std::vector<std::string> words) {
    std::vector<std::string> args = {"admin", "--db", db_, "--now", test::kServerStartText};
    args.insert(args.end(), words.begin(), words.end());
    return test::RunProgram(ANVIL_SERVER_PATH, args, folder_).status;
  }
  NameValues CouponForm(ServerClient& c, const TestPlayer& p, const std::string& code) {
    return c.Signed(Endpoint::CouponUse,
                    {{"uuid", p.uuid}, {"nickname", p.nickname}, {"code", code}, {"version", "1"}, {"platform", "AOS"}},
                    ServerClient::NextTs());
  }

  std::filesystem::path folder_;
  std::filesystem::path settings_;
  std::string db_;
  std::vector<std::unique_ptr<test::ServerProcess>> servers_;
  std::vector<std::unique_ptr<ServerClient>> clients_;
};

TEST_F(SharedDatabaseTest, FiftyRedemptionsSpreadOverFourProcessesGiveOneGrant) {
  ASSERT_EQ(Admin({"coupon", "add", "SHARED50", "--item", "GEM", "--count", "50"}), 0);
  TestPlayer p = ServerClient::NewPlayer();
  ASSERT_EQ(clients_[0]->Init(p).status, 200);
  std::vector<TestReply> replies(50);
  std::vector<std::thread> threads;
  for (int i = 0; i < 50; ++i) {
    threads.emplace_back([&, i] {
      ServerClient own(servers_[static_cast<std::size_t>(i % kProcesses)]->Port());
      replies[static_cast<std::size_t>(i)] = own.Post(Endpoint::CouponUse, CouponForm(own, p, "SHARED50"), p);
    });
  }
  for (auto& t : threads) t.join();
  int granted = 0;
  for (const TestReply& r : replies) {
    if (r.status == 200) {
      ++granted;
    } else {
      EXPECT_EQ(Code(r), "COUPON_ALREADY_USED") << r.status << " " << r.body.dump();
    }
  }
  EXPECT_EQ(granted, 1);
  EXPECT_EQ(clients_[3]->Post(Endpoint::PostboxItem, clients_[3]->PostboxForm(p, ServerClient::NextTs()), p).body.size(), 1u);
}

TEST_F(SharedDatabaseTest, TokensReplaysAndSavesAreSharedByEveryProcess) {
  TestPlayer p = ServerClient::NewPlayer();
  ASSERT_EQ(clients_[0]->Init(p).status, 200);
  // A token issued by one process works on the others.
  for (int i = 1; i < kProcesses; ++i) {
    EXPECT_EQ(clients_[static_cast<std::size_t>(i)]->Post(Endpoint::PostboxItem, clients_[0]->PostboxForm(p, ServerClient::NextTs()), p).status,
              200)
        << i;
  }
  // A request seen by one process is a replay for the others.
  const NameValues form = clients_[0]->PostboxForm(p, ServerClient::NextTs());
  ASSERT_EQ(clients_[1]->Post(Endpoint::PostboxItem, form, p).status, 200);
  for (int i : {0, 2, 3}) {
    EXPECT_EQ(Code(clients_[static_cast<std::size_t>(i)]->Post(Endpoint::PostboxItem, form, p)), "REQUEST_REPLAYED") << i;
  }
  // A cloud save written through one process is read whole through another.
  std::string payload;
  for (int i = 0; i < 20000; ++i) payload += "\"K" + std::to_string(i) + "\":\"" + std::to_string(i * 7) + "\",";
  const std::string id = ServerClient::IdentityFor("g777");
  ASSERT_EQ(clients_[2]->Save(p, "g777", payload, id).status, 200);
  const TestReply loaded = clients_[3]->Load(p, "g777", id);
  ASSERT_EQ(loaded.status, 200);
  EXPECT_EQ(loaded.body["value"].get<std::string>(), payload);
}

TEST_F(SharedDatabaseTest, DuringARolloutTheOldProcessesServeOnTheMigratedSchemaAndAnOldOneStartedAfterIsRefused) {
  TestPlayer p = ServerClient::NewPlayer();
  ASSERT_EQ(clients_[0]->Init(p).status, 200);
  const std::string id = ServerClient::IdentityFor("g-rollout");
  ASSERT_EQ(clients_[0]->Save(p, "g-rollout", "before", id).status, 200);
  // The next version's first process migrates, the way migrations are made: it only adds (a column with a
  // default, a table, an index) and raises the version.
  ASSERT_TRUE(test::PgRun(db_,
                          "BEGIN; ALTER TABLE players ADD COLUMN next_version_flag INTEGER NOT NULL DEFAULT 0; "
                          "CREATE TABLE next_version_table (id BIGINT PRIMARY KEY); "
                          "CREATE INDEX next_version_index ON players (next_version_flag); "
                          "UPDATE schema_version SET version = version + 1; COMMIT"));
  // The processes of this version keep serving every kind of request, reads and writes.
  for (std::size_t i = 0; i < clients_.size(); ++i) {
    SCOPED_TRACE("process " + std::to_string(i));
    TestPlayer fresh = ServerClient::NewPlayer();
    EXPECT_EQ(clients_[i]->Init(fresh).status, 200);
    EXPECT_EQ(clients_[i]->Post(Endpoint::PostboxItem, clients_[i]->PostboxForm(p, ServerClient::NextTs()), p).status, 200);
    EXPECT_EQ(clients_[i]->Save(p, "g-rollout", "during " + std::to_string(i), id).status, 200);
    const TestReply loaded = clients_[(i + 1) % clients_.size()]->Load(p, "g-rollout", id);
    ASSERT_EQ(loaded.status, 200);
    EXPECT_EQ(loaded.body["value"], "during " + std::to_string(i));
  }
  // A process of this version started now is refused, with the reason.
  const test::ProgramRun late = test::RunProgram(
      ANVIL_SERVER_PATH, {"serve", "--dev", "--db", db_, "--settings", settings_.string(), "--port", "0"}, folder_);
  EXPECT_EQ(late.status, 1);
  EXPECT_NE(late.errors.find("newer than this program"), std::string::npos) << late.errors;
}

TEST(SharedDatabaseStart, AWrongConnectionStringOrANewerSchemaStopsTheStartWithAMessage) {
  const auto folder = test::FreshTestFolder("shared-start");
  const auto settings = test::WriteServerSettings(folder);
  auto run = [&](const std::string& db) {
    return test::RunProgram(ANVIL_SERVER_PATH, {"serve", "--dev", "--db", db, "--settings", settings.string(), "--port", "0"}, folder);
  };
  const test::ProgramRun bad = run("postgresql://anvil:secret-word@127.0.0.1:1/none");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.errors.find("cannot reach the database postgresql://anvil@127.0.0.1:1/none"), std::string::npos) << bad.errors;
  EXPECT_EQ(bad.errors.find("secret-word"), std::string::npos);
  const test::ProgramRun garbled = run("postgresql://%zz");
  EXPECT_EQ(garbled.status, 1);
  EXPECT_NE(garbled.errors.find("connection string is wrong"), std::string::npos) << garbled.errors;

  std::string why;
  auto newer = test::FreshPgDatabase(&why);
  if (!newer) GTEST_SKIP() << why;
  ASSERT_TRUE(test::PgRun(*newer, "CREATE TABLE schema_version (version INTEGER NOT NULL); INSERT INTO schema_version VALUES (999)"));
  const test::ProgramRun refused = run(*newer);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.errors.find("newer than this program"), std::string::npos) << refused.errors;

  // An older schema is brought up to date at start.
  auto older = test::FreshPgDatabase(&why);
  ASSERT_TRUE(older);
  ASSERT_TRUE(test::PgRun(*older, server::PgStorage::MigrationStep(0) +
                                      "; CREATE TABLE schema_version (version INTEGER NOT NULL); INSERT INTO schema_version VALUES (1)"));
  server::PgStorage storage(*older, 2);
  EXPECT_EQ(storage.StoredSchemaVersion(), server::PgStorage::SchemaVersion());
  EXPECT_TRUE(storage.AddCoupon({"AFTERMIG", "GEM", 1, 0, 0, 0, 0, 99, false, 0}));
}

// The processes of a test PostgreSQL server: its postmaster and every process it started.
std::vector<pid_t> PostgresProcesses(const std::string& state) {
  std::ifstream datadir(state + "/datadir");
  std::string data;
  std::getline(datadir, data);
  std::ifstream pidFile(data + "/postmaster.pid");
  pid_t postmaster = 0;
  if (!(pidFile >> postmaster) || postmaster <= 0) return {};
  std::vector<pid_t> out = {postmaster};
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (command) state ppid ...: the command may hold spaces, so read after its closing parenthesis.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    std::string processState;
    pid_t parent = 0;
    if (rest >> processState >> parent && parent == postmaster) out.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return out;
}


// The database goes away in the middle of the work and comes back: requests fail with a clear error, none
// is half-applied, and the server serves again without a restart. A PostgreSQL of its own, so the outage
// touches no other test.
TEST(DatabaseOutage, RequestsFailCleanlyWhileTheDatabaseIsAwayAndWorkAgainWhenItReturns) {
  const auto folder = test::FreshTestFolder("outage");
  const std::string state = (folder / "pg").string();
  const std::string script = std::string(ANVIL_SOURCE_DIR) + "/tools/pg-test-server.sh";
  ASSERT_EQ(std::system(("bash " + script + " start " + state + " >/dev/null").c_str()), 0);
  std::ifstream in(state + "/connection");
  std::string connection;
  if (!std::getline(in, connection)) GTEST_SKIP() << "no PostgreSQL server could be started";
  struct Stop {
    std::string command;
    ~Stop() { (void)std::system(command.c_str()); }
  } stop{"bash " + script + " stop " + state + " >/dev/null"};

  ServerClient::ResetTs();
  const auto settings = test::WriteServerSettings(folder);
  const std::string now = test::kServerStartText;
  ASSERT_EQ(test::RunProgram(ANVIL_SERVER_PATH, {"admin", "--db", connection, "--now", now, "coupon", "add", "OUTAGE1", "--item", "GEM"},
                             folder)
                .status,
            0);
  test::ServerProcess server(ANVIL_SERVER_PATH,
                             {"serve", "--dev", "--db", connection, "--settings", settings.string(), "--port", "0", "--now", now},
                             folder / "server.err");
  ASSERT_GT(server.Port(), 0) << server.ErrorOutput();
  ServerClient client(server.Port());
  TestPlayer p = ServerClient::NewPlayer();
  ASSERT_EQ(client.Init(p).status, 200);
  auto redeem = [&] {
    return client.Post(Endpoint::CouponUse,
                       client.Signed(Endpoint::CouponUse,
                                     {{"uuid", p.uuid}, {"nickname", "Ada"}, {"code", "OUTAGE1"}, {"version", "1"}, {"platform", "AOS"}},
                                     ServerClient::NextTs()),
                       p);
  };

  ASSERT_EQ(std::system(("bash " + script + " pause " + state).c_str()), 0);
  const TestReply during = redeem();
  EXPECT_EQ(during.status, 503);
  EXPECT_EQ(Code(during), "STORAGE_UNAVAILABLE");
  auto health = client.Raw().Get("/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 503);

  ASSERT_EQ(std::system(("bash " + script + " resume " + state).c_str()), 0);
  const TestReply after = redeem();
  EXPECT_EQ(after.status, 200) << after.body.dump();
  EXPECT_EQ(Code(redeem()), "COUPON_ALREADY_USED");
  const test::ProgramRun shown =
      test::RunProgram(ANVIL_SERVER_PATH, {"admin", "--db", connection, "coupon", "show", "OUTAGE1"}, folder);
  EXPECT_EQ(json::parse(shown.output)["coupon"]["used"], 1);

  // A database that stalls without closing anything (its processes stopped): a request answers 503 at its
  // deadline instead of hanging, so does the health check, and service resumes once the database runs.
  const std::vector<pid_t> processes = PostgresProcesses(state);
  ASSERT_FALSE(processes.empty());
  for (pid_t pid : processes) ::kill(pid, SIGSTOP);
  const TestReply stalled = client.Post(Endpoint::PostboxItem, client.PostboxForm(p, ServerClient::NextTs()), p);
  auto stalledHealth = client.Raw().Get("/health");
  for (pid_t pid : processes) ::kill(pid, SIGCONT);
  EXPECT_EQ(stalled.status, 503);
  EXPECT_EQ(Code(stalled), "STORAGE_UNAVAILABLE");
  ASSERT_TRUE(stalledHealth);
  EXPECT_EQ(stalledHealth->status, 503);
  int status = 0;
  for (int attempt = 0; attempt < 100 && status != 200; ++attempt) {
    status = client.Post(Endpoint::PostboxItem, client.PostboxForm(p, ServerClient::NextTs()), p).status;
    if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(status, 200);
  EXPECT_EQ(server.Stop(), 0);
  // One line when the database went away and one when it answered again, per outage; not one per request.
  const std::string log = server.ErrorOutput();
  auto count = [&](const std::string& text) {
    int n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("storage unavailable"), 2) << log;
  EXPECT_EQ(count("storage answers again"), 2) << log;
}

// The health check on PostgreSQL while a request holds the pool's one connection, waiting on a lock:
// it gives up at its deadline with the storage unavailable instead of waiting behind that request, and
// answers again once the connection is free.
TEST(PgHealthCheck, GivesUpAtItsDeadlineWhileEveryPooledConnectionIsHeld) {
  std::string why;
  const auto db = test::FreshPgDatabase(&why);
  if (!db) GTEST_SKIP() << why;
  server::PgStorage storage(*db, 1);
  PGconn* locker = PQconnectdb(db->c_str());
  ASSERT_EQ(PQstatus(locker), CONNECTION_OK);
  PQclear(PQexec(locker, "BEGIN; LOCK TABLE players IN ACCESS EXCLUSIVE MODE"));
  std::atomic<bool> done{false};
  std::thread held([&] {
    try {
      (void)storage.FindPlayer("someone");
    } catch (const std::exception&) {
    }
    done = true;
  });
  // Until the storage's connection waits on the lock.
  bool waiting = false;
  for (int attempt = 0; attempt < 200 && !waiting; ++attempt) {
    PGresult* r = PQexec(locker, "SELECT count(*) FROM pg_locks WHERE NOT granted");
    waiting = PQresultStatus(r) == PGRES_TUPLES_OK && std::string(PQgetvalue(r, 0, 0)) != "0";
    PQclear(r);
    if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(waiting);
  EXPECT_THROW(storage.Ping(std::chrono::milliseconds(100)), server::StorageUnavailable);
  // The held request is still waiting for the lock: the health check did not wait for it.
  EXPECT_FALSE(done.load());
  PQclear(PQexec(locker, "COMMIT"));
  held.join();
  PQfinish(locker);
  EXPECT_TRUE(storage.Ping(std::chrono::milliseconds(2000)));
}

}  // namespace
}  // namespace anvil
