// The load test of anvil-server: simulated players on loopback, spread over one or more server processes
// on one database, each initialising, saving to the cloud, recording a score, reading the ranking and using
// a coupon; every save is read back and compared, and no coupon may be granted twice. Bounded in players
// and time. Runs, in one go: one process on SQLite, and one, two and four processes on PostgreSQL (when a
// PostgreSQL server is given with --pg or the test run's is up); then the ranking read with 100 and with
// 100,000 records.
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "BuildSettings.h"
#include "tests/DevelopmentIdentity.h"
#include "bench/server/LoadClient.h"
#include "platform/Clock.h"
#include "platform/IdentityToken.h"
#include "platform/ParseNumber.h"
#include "tests/ServerProcess.h"
#include "tests/server/PgTestDatabase.h"

using namespace anvil;
using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Plays simulated players against anvil-server processes and reports throughput, latency and
// correctness. For each database, RunLoad first sets up the ranking and the coupon, then starts
// the servers, then lets client threads draw player numbers from one shared counter. Each thread
// keeps its own tallies and merges them into the RunResult under a mutex when it ends. RankingRead
// is separate: it fills tables directly by SQL and times reads by a single client. The options
// below bound the load runs, and main turns the correctness tallies, not the speeds, into the exit
// status.
struct Options {
  int players = 1000;
  int threads = 16;
  double limitSeconds = 240;
  std::string pg;  // a server connection string; empty: the test run's, if up
};

// Names and print order of the timed steps. They must match the names RunLoad gives to step, since
// Print shows 0 ms for a name without samples.
const std::vector<std::string> kKinds = {"init", "save", "record", "ranking", "coupon", "load"};

// Whole seconds, used for the request stamps and the validity of identity tokens.
std::int64_t Now() { return SystemClock().UtcNow().Seconds(); }

// A cloud payload of a player some hours in, different for every player.
std::string Payload(int player) {
  json payload = {{"UUID", std::to_string(player)}, {"NickName", "Load"}, {"Coin", "4.56 AB"}, {"Dia", "120_"}};
  for (int t = 0; t < 4; ++t) {
    // Tiers shift with the player number: player 3 has (20 + 3) % 17 = 6 at i = 20. With the 60
    // upgrades and the four leading fields, a payload has 184 entries.
    for (int i = 0; i < 30; ++i) payload[std::to_string(t) + "FLv" + std::to_string(i)] = std::to_string((i + player) % 17);
  }
  for (int i = 0; i < 60; ++i) payload["Up" + std::to_string(i)] = std::to_string(i * 3 + player);
  return payload.dump();
}

// Totals of one load run, merged from its threads. The requests count covers only steps that were
// timed, and a failed step, an unequal save and a double grant each have their own tally.
struct RunResult {
  std::string name;
  double seconds = 0;
  std::size_t requests = 0;
  std::map<std::string, bench::Latencies> kinds;
  std::size_t errors = 0;
  std::size_t mismatches = 0;
  std::size_t doubleGrants = 0;
  // False once a thread had drawn a player but found the deadline passed.
  bool complete = true;
  // Comes from the first thread to merge that had an error, which need not be the earliest error
  // in time.
  std::string firstError;
};

// Starts `count` server processes on `db`; their clients' ports.
std::vector<std::unique_ptr<test::ServerProcess>> StartServers(const std::string& db, int count, const fs::path& folder) {
  const auto settings = test::WriteServerSettings(folder, {"THREADS=96", "DB_CONNECTIONS=16", "REQUEST_WINDOW_SECONDS=3600"});
  std::vector<std::unique_ptr<test::ServerProcess>> servers;
  for (int i = 0; i < count; ++i) {
    servers.push_back(std::make_unique<test::ServerProcess>(
        ANVIL_SERVER_PATH, std::vector<std::string>{"serve", "--dev", "--db", db, "--settings", settings.string(), "--port", "0"},
        folder / ("server" + std::to_string(i) + ".err")));
    if (servers.back()->Port() == 0) throw std::runtime_error("a server did not start: " + servers.back()->ErrorOutput());
  }
  return servers;
}

int Admin(const std::string& db, const std::vector<std::string>& words, const fs::path& folder) {
  std::vector<std::string> args = {"admin", "--db", db, "--create"};
  args.insert(args.end(), words.begin(), words.end());
  return test::RunProgram(ANVIL_SERVER_PATH, args, folder).status;
}

RunResult RunLoad(const std::string& name, const std::string& db, int processes, const Options& options, const fs::path& folder) {
  RunResult result;
  result.name = name;
  if (Admin(db, {"ranking", "create", settings::RANKING_UID}, folder) != 0 ||
      Admin(db, {"coupon", "add", "LOADTEST", "--item", "GEM", "--count", "100"}, folder) != 0) {
    throw std::runtime_error("the operator's set-up failed on " + name);
  }
  auto servers = StartServers(db, processes, folder);
  const auto seed = *Crypto::HexDecode(test::kDevelopmentIdentitySeed);
  const PlayORVIK::Keys keys{settings::SERVICE_KEY, settings::CHANNEL_ID, settings::SECRET_KEY};
  std::mutex mutex;
  std::atomic<int> next{0};
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::duration<double>(options.limitSeconds);
  std::vector<std::thread> threads;
  for (int t = 0; t < options.threads; ++t) {
    threads.emplace_back([&] {
      std::vector<std::unique_ptr<bench::LoadClient>> clients;
      for (auto& s : servers) clients.push_back(std::make_unique<bench::LoadClient>("127.0.0.1", s->Port(), keys));
      std::map<std::string, bench::Latencies> local;
      std::size_t errors = 0, mismatches = 0, doubles = 0, requests = 0;
      std::string firstError;
      bool timedOut = false;
      for (int i = next.fetch_add(1); i < options.players; i = next.fetch_add(1)) {
        if (std::chrono::steady_clock::now() > deadline) {
          timedOut = true;
          break;
        }
        bench::LoadClient& c = *clients[static_cast<std::size_t>(i % processes)];
        bench::LoadPlayer p;
        p.ts = Now();
        const std::string userId = "gload" + std::to_string(i);
        const std::string identity = *SignIdentityToken({userId, "Load", settings::CHANNEL_ID, Now(), Now() + 3600}, seed);
        const std::string payload = Payload(i);
        auto step = [&](const std::string& kind, auto&& send) {
          std::pair<int, json> reply;
          local[kind].micros.push_back(bench::TimeMicros([&] { reply = send(); }));
          ++requests;
          return reply;
        };
        auto fail = [&](const std::string& what) {
          ++errors;
          if (firstError.empty()) firstError = what;
        };
        if (!step("init", [&] { return c.Post(PlayORVIK::Endpoint::AccessInit, {{"uuid", p.uuid}, {"nickname", "Load"}, {"version", "1"}, {"platform", "AOS"}}, p); })
                 .second.contains("token")) {
          fail("init");
          continue;
        }
        p.token = bench::LoadClient::LastToken();
        if (step("save", [&] { return c.Post(PlayORVIK::Endpoint::StorageSave, {{"uuid", p.uuid}, {"skey", userId}, {"svalue", payload}}, p, identity); }).first != 200) fail("save");
        const std::string data = R"({"ID":"0","Chap":"0","Stage":")" + std::to_string(i % 40) + R"("})";
        if (step("record", [&] { return c.Post(PlayORVIK::Endpoint::RankingRecord, {{"uuid", p.uuid}, {"nickname", "Load"}, {"uid", settings::RANKING_UID}, {"country", "US"}, {"score", std::to_string(i % 977)}, {"player_data", data}}, p); }).first != 200) fail("record");
        auto order = step("ranking", [&] { return c.Post(PlayORVIK::Endpoint::RankingOrder, {{"uuid", p.uuid}, {"nickname", "Load"}, {"uid", settings::RANKING_UID}, {"limit", "50"}}, p); });
        if (order.first != 200 || !order.second.is_array()) fail("ranking");
        auto coupon = step("coupon", [&] { return c.Post(PlayORVIK::Endpoint::CouponUse, {{"uuid", p.uuid}, {"nickname", "Load"}, {"code", "LOADTEST"}, {"version", "1"}, {"platform", "AOS"}}, p); });
        if (coupon.first != 200) fail("coupon");
        // A second redemption, through another process, must be refused.
        bench::LoadClient& other = *clients[static_cast<std::size_t>((i + 1) % processes)];
        if (other.Post(PlayORVIK::Endpoint::CouponUse, {{"uuid", p.uuid}, {"nickname", "Load"}, {"code", "LOADTEST"}, {"version", "1"}, {"platform", "AOS"}}, p).first == 200) ++doubles;
        auto loaded = step("load", [&] { return other.Post(PlayORVIK::Endpoint::StorageLoad, {{"uuid", p.uuid}, {"skey", userId}}, p, identity); });
        if (loaded.first != 200 || loaded.second.value("value", "") != payload) ++mismatches;
      }
      std::lock_guard lock(mutex);
      for (auto& [kind, l] : local) result.kinds[kind].Add(l);
      result.errors += errors;
      result.mismatches += mismatches;
      result.doubleGrants += doubles;
      result.requests += requests;
      if (timedOut) result.complete = false;
      if (result.firstError.empty()) result.firstError = firstError;
    });
  }
  for (auto& t : threads) t.join();
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (auto& s : servers) s->Stop();
  return result;
}

// Takes the result by mutable reference because Percentile sorts the samples and the lookup adds a
// missing kind.
void Print(RunResult& r, int players) {
  std::printf("%-22s %8.0f req/s %6.1f s %s", r.name.c_str(), static_cast<double>(r.requests) / r.seconds, r.seconds,
              r.complete ? "" : "(stopped at the time limit) ");
  for (const std::string& kind : kKinds) std::printf(" %s p99 %.1f ms", kind.c_str(), r.kinds[kind].Percentile(0.99));
  std::printf("\n%-22s errors %zu, saves read back unequal %zu, double grants %zu, players %d%s%s\n", "", r.errors,
              r.mismatches, r.doubleGrants, players, r.firstError.empty() ? "" : ", first error: ", r.firstError.c_str());
}

// The ranking read (top 50) against a table of `records` records, through one server process; the median
// milliseconds of 200 reads.
double RankingRead(const std::string& db, bool postgres, int records, const fs::path& folder) {
  // Also the only step before the inserts that touches the new database, so the tables they fill
  // must exist once it has run.
  Admin(db, {"ranking", "create", "quillon-RANK-BENCH"}, folder);
  // Both inserts end at FROM; each database then supplies its own source of n from 1 to the record
  // count. Equal n gives equal uuid, which ties each record to its player.
  const std::string players =
      "INSERT INTO players (uuid, nickname, version, platform, pseudonym, created_at, seen_at) SELECT 'u' || n, 'N' || n, 1, "
      "'AOS', 'P-' || n, 0, 0 FROM ";
  // Scatters the scores: n = 1 gives 7919, n = 13 gives 102947 % 100003 = 2944. Since 7919 and
  // 100003 share no factor, all 100,000 scores differ, and the largest product, 791,900,000, still
  // fits a 32-bit integer.
  const std::string rows =
      "INSERT INTO ranking_records (ranking_uid, season, uuid, country, score, player_data, updated_at) SELECT "
      "'quillon-RANK-BENCH', 0, 'u' || n, 'US', (n * 7919) % 100003, '{}', n FROM ";
  if (postgres) {
    const std::string series = "generate_series(1, " + std::to_string(records) + ") AS n";
    test::PgRun(db, players + series);
    test::PgRun(db, rows + series);
    // Refreshes the planner's statistics after the bulk insert, so that reads are planned for the
    // real table size.
    test::PgRun(db, "ANALYZE");
  } else {
    const std::string series = "(WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < " +
                               std::to_string(records) + ") SELECT n FROM c)";
    sqlite3* s = nullptr;
    sqlite3_open(db.c_str(), &s);
    sqlite3_exec(s, ("BEGIN; " + players + series + "; " + rows + series + "; COMMIT; ANALYZE;").c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(s);
  }
  auto servers = StartServers(db, 1, folder);
  bench::LoadClient c("127.0.0.1", servers[0]->Port(), {settings::SERVICE_KEY, settings::CHANNEL_ID, settings::SECRET_KEY});
  bench::LoadPlayer p;
  p.ts = Now();
  c.Post(PlayORVIK::Endpoint::AccessInit, {{"uuid", p.uuid}, {"nickname", "Reader"}, {"version", "1"}, {"platform", "AOS"}}, p);
  p.token = bench::LoadClient::LastToken();
  bench::Latencies reads;
  for (int i = 0; i < 200; ++i) {
    // The time includes signing the request and parsing the reply, since Post does both.
    reads.micros.push_back(bench::TimeMicros([&] {
      c.Post(PlayORVIK::Endpoint::RankingOrder, {{"uuid", p.uuid}, {"nickname", "Reader"}, {"uid", "quillon-RANK-BENCH"}, {"limit", "50"}}, p);
    }));
  }
  servers[0]->Stop();
  // Of 200 sorted samples this takes index 100, converted from microseconds to milliseconds.
  return reads.Percentile(0.5);
}

}  // namespace

int Usage(const std::string& error) {
  std::fprintf(stderr,
               "anvil_load: %s\nusage: anvil_load [--players N] [--threads T] [--limit SECONDS] [--pg CONNECTION]\n"
               "  --pg names a PostgreSQL server whose user may create databases (CREATEDB); without it the test\n"
               "  run's server of tools/pg-test-server.sh is used when it is up.\n",
               error.c_str());
  return 2;
}

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; i += 2) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage("option " + arg + " needs a value");
    const std::string value = argv[i + 1];
    const auto whole = ParseNumber<int>(value);
    const auto seconds = ParseNumber<double>(value);
    if (arg == "--players" && whole && *whole >= 1 && *whole <= 100000) {
      options.players = *whole;
    } else if (arg == "--threads" && whole && *whole >= 1 && *whole <= 256) {
      options.threads = *whole;
    } else if (arg == "--limit" && seconds && *seconds > 0) {
      options.limitSeconds = *seconds;
    } else if (arg == "--pg" && !value.empty()) {
      options.pg = value;
    } else {
      return Usage("unknown option or bad value: " + arg + " " + value);
    }
  }
  const fs::path folder = fs::temp_directory_path() / ("anvil-load-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  int status = 0;
  std::vector<std::string> made;  // the PostgreSQL databases made, dropped at the end
  std::optional<std::string> pgServerForCleanUp;
  try {
    std::optional<std::string> pgServer = options.pg.empty() ? test::PgConnection() : std::optional<std::string>(options.pg);
    pgServerForCleanUp = pgServer;
    // A database of its own per run, dropped at the end; one it cannot make stops the test (status 1).
    auto freshPg = [&]() -> std::optional<std::string> {
      if (!pgServer) return std::nullopt;
      static int serial = 0;
      const std::string name = "anvil_load_" + std::to_string(::getpid()) + "_" + std::to_string(serial++);
      std::string error;
      test::PgRun(*pgServer, "DROP DATABASE IF EXISTS " + name);
      if (!test::PgRun(*pgServer, "CREATE DATABASE " + name, &error)) {
        throw std::runtime_error("cannot make the database " + name + " (the user needs CREATEDB): " + error);
      }
      made.push_back(name);
      return pgServer->substr(0, pgServer->rfind('/') + 1) + name;
    };
    std::printf("anvil-server load: %d players, %d client threads, loopback\n", options.players, options.threads);
    std::vector<RunResult> runs;
    runs.push_back(RunLoad("sqlite, 1 process", (folder / "load.db").string(), 1, options, folder));
    Print(runs.back(), options.players);
    std::map<int, double> pgRate;
    for (int processes : {1, 2, 4}) {
      auto db = freshPg();
      if (!db) {
        std::printf("postgresql: no server (pass --pg CONNECTION or start tools/pg-test-server.sh): not measured\n");
        break;
      }
      runs.push_back(RunLoad("postgresql, " + std::to_string(processes) + " process" + (processes > 1 ? "es" : ""), *db,
                             processes, options, folder));
      Print(runs.back(), options.players);
      pgRate[processes] = static_cast<double>(runs.back().requests) / runs.back().seconds;
    }
    if (pgRate.count(1)) {
      std::printf("throughput ratios to postgresql, 1 process: 2 processes %.2f, 4 processes %.2f (aim 4 >= 2.5), "
                  "sqlite 1 process %.2f\n",
                  pgRate[2] / pgRate[1], pgRate[4] / pgRate[1],
                  (static_cast<double>(runs[0].requests) / runs[0].seconds) / pgRate[1]);
    }
    for (const RunResult& r : runs) {
      if (r.errors || r.mismatches || r.doubleGrants || !r.complete) status = 1;
    }
    const double small = RankingRead((folder / "rank100.db").string(), false, 100, folder);
    const double large = RankingRead((folder / "rank100k.db").string(), false, 100000, folder);
    std::printf("ranking read (top 50), sqlite: %.3f ms with 100 records, %.3f ms with 100,000: ratio %.2f\n", small, large,
                large / small);
    if (auto a = freshPg(), b = freshPg(); a && b) {
      const double pgSmall = RankingRead(*a, true, 100, folder);
      const double pgLarge = RankingRead(*b, true, 100000, folder);
      std::printf("ranking read (top 50), postgresql: %.3f ms with 100 records, %.3f ms with 100,000: ratio %.2f\n", pgSmall,
                  pgLarge, pgLarge / pgSmall);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "anvil_load: %s\n", e.what());
    status = 1;
  }
  for (const std::string& name : made) {
    std::string error;
    if (!test::PgRun(*pgServerForCleanUp, "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)", &error)) {
      std::fprintf(stderr, "anvil_load: the database %s could not be dropped: %s\n", name.c_str(), error.c_str());
      status = 1;
    }
  }
  fs::remove_all(folder);
  return status;
}
