// Signed cloud saves of a typical payload against the same server's health endpoint, on loopback with
// several client threads: throughput and p99 of each, and their ratio.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "BuildSettings.h"
#include "tests/DevelopmentIdentity.h"
#include "bench/server/LoadClient.h"
#include "platform/Clock.h"
#include "platform/IdentityToken.h"
#include "server/GameSite.h"
#include "server/HttpServer.h"
#include "server/ServerSettings.h"
#include "server/Service.h"
#include "server/SqliteStorage.h"

using namespace anvil;

namespace {

// Starts the real server inside this process on a free loopback port and times three kinds of
// request against it in turn: health checks, saves with the payload in one field, and saves with
// each key as its own column. Measure runs each kind through the same two steps: Prepare builds a
// thread's private state before the clock starts, then Send is timed over and over until that
// thread's time is up. The runs share one database, so the column saves meet the same player ids
// the first saves used.
constexpr int kThreads = 8;
constexpr int kPlayersPerThread = 50;
constexpr double kSeconds = 3.0;

// A cloud payload of a player some hours in: a few hundred short keys, about 5 KB.
std::string TypicalPayload() {
  // Makes 200 distinct keys: 4 here, 4 × (2 + 30) = 128 in the loop, then 60 and 8. Keep each
  // value a string, because the column form of SaveRequest reads them with get<std::string>(),
  // which throws on other JSON types.
  nlohmann::json payload = {{"UUID", Crypto::NewGuid()}, {"NickName", "Player"}, {"Coin", "4.56 AB"}, {"Dia", "120_"}};
  for (int t = 0; t < 4; ++t) {
    payload["MMTLv" + std::to_string(t)] = "23";
    payload["LC" + std::to_string(t)] = "30";
    for (int i = 0; i < 30; ++i) payload[std::to_string(t) + "FLv" + std::to_string(i)] = std::to_string(i % 17);
  }
  for (int i = 0; i < 60; ++i) payload["Up" + std::to_string(i)] = std::to_string(i * 3);
  for (int i = 0; i < 8; ++i) payload["CMS" + std::to_string(i)] = std::to_string(40 - i);
  return payload.dump();
}

struct Run {
  double perSecond = 0;
  double p50 = 0;
  double p99 = 0;
  std::size_t errors = 0;
};

template <typename Request>
Run Measure(int port, Request request) {
  // One slot per thread, sized before any thread starts, so samples are recorded without a lock
  // and merged only after the joins.
  std::vector<bench::Latencies> perThread(kThreads);
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  const auto deadline = [] { return std::chrono::steady_clock::now() + std::chrono::duration<double>(kSeconds); };
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while threads run; the other captures
    // outlive the threads, which are joined before Measure returns.
    threads.emplace_back([&, t] {
      bench::LoadClient client("127.0.0.1", port,
                               {settings::SERVICE_KEY, settings::CHANNEL_ID, settings::SECRET_KEY});
      auto state = request.Prepare(client, t);
      while (!go.load()) std::this_thread::yield();
      // Taken after the wait, so the work done in Prepare does not use up the thread's measuring
      // time.
      const auto end = deadline();
      std::size_t i = 0;
      while (std::chrono::steady_clock::now() < end) {
        bool ok = true;
        // Failed requests are timed too and count towards the rate and percentiles. The end is
        // checked only between requests, so one already begun is finished and recorded.
        perThread[t].micros.push_back(bench::TimeMicros([&] { ok = request.Send(client, state, i++); }));
        if (!ok) ++perThread[t].errors;
      }
    });
  }
  go.store(true);
  for (auto& thread : threads) thread.join();
  bench::Latencies all;
  for (auto& l : perThread) all.Add(l);
  // The rate divides by the nominal time: 24000 samples over 3.0 s give 8000 per second.
  return {static_cast<double>(all.micros.size()) / kSeconds, all.Percentile(0.5), all.Percentile(0.99), all.errors};
}

struct HealthRequest {
  int Prepare(bench::LoadClient&, int) { return 0; }
  bool Send(bench::LoadClient& client, int, std::size_t) { return client.Health(); }
};

// One instance is shared by the client threads, so Send only reads these fields; what differs per
// thread lives in State.
struct SaveRequest {
  std::string payload;
  std::int64_t now;
  bool asColumns = false;  // each key of the payload a column of its own, as the game's cloud save sends them
  struct State {
    std::vector<bench::LoadPlayer> players;
    std::vector<std::string> ids;
  };
  State Prepare(bench::LoadClient& client, int thread) {
    State state;
    const auto seed = *Crypto::HexDecode(test::kDevelopmentIdentitySeed);
    for (int p = 0; p < kPlayersPerThread; ++p) {
      bench::LoadPlayer player;
      player.ts = now;
      client.Init(player);
      state.players.push_back(player);
      // Thread 3 names its eighth player "g3x7", so no two threads save under the same id.
      state.ids.push_back("g" + std::to_string(thread) + "x" + std::to_string(p));
    }
    return state;
  }
  bool Send(bench::LoadClient& client, State& state, std::size_t i) {
    const std::size_t p = i % state.players.size();
    bench::LoadPlayer& player = state.players[p];
    const auto seed = *Crypto::HexDecode(test::kDevelopmentIdentitySeed);
    // Signed on a thread's first Send and reused afterwards. The size check is enough because
    // Measure starts new threads for each run and a thread's ids never change; a thread reused
    // with other ids of the same count would keep the old tokens.
    static thread_local std::vector<std::string> identities;
    if (identities.size() != state.ids.size()) {
      identities.clear();
      for (const std::string& id : state.ids) {
        identities.push_back(*SignIdentityToken({id, "Load", settings::CHANNEL_ID, now, now + 3600}, seed));
      }
    }
    // players, ids and identities are parallel: index p must pick the same player in all three.
    NameValues fields = {{"uuid", player.uuid}, {"skey", state.ids[p]}};
    if (asColumns) {
      const nlohmann::json keys = nlohmann::json::parse(payload);
      for (const auto& [key, value] : keys.items()) {
        // Coin becomes two fields, "column[]" = "Coin" and "_pns_Coin" = "4.56 AB".
        fields.emplace_back("column[]", key);
        fields.emplace_back("_pns_" + key, value.get<std::string>());
      }
    } else {
      fields.emplace_back("svalue", payload);
    }
    auto [status, body] = client.Post(PlayORVIK::Endpoint::StorageSave, fields, player, identities[p]);
    return status == 200;
  }
};

}  // namespace

int main() {
  const auto folder = std::filesystem::temp_directory_path() / ("anvil-server-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::string error;
  // Built from the same constants the load clients are given, so both sides agree on keys and
  // channel.
  auto settingsText = std::string("SERVICE_KEY=") + settings::SERVICE_KEY + "\nCHANNEL_ID=" + settings::CHANNEL_ID +
                      "\nSECRET_KEY=" + settings::SECRET_KEY + "\nSOCIAL_LOGIN_PUBLIC_KEY=" +
                      test::kDevelopmentIdentityPublicKey + "\nTHREADS=" + std::to_string(kThreads) +
                      "\nREQUEST_WINDOW_SECONDS=86400\n";
  auto serverSettings = server::ParseServerSettings(settingsText, "bench", &error);
  if (!serverSettings) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  int status = 0;
  {
    // The enclosing block destroys the server, the service and then the storage before the folder
    // holding the database is removed.
    server::SqliteStorage storage(folder / "bench.db");
    server::Service service(storage, *serverSettings, [] { return SystemClock().UtcNow().Seconds(); });
    server::HttpLimits limits;
    limits.workers = kThreads;
    server::HttpServer http(server::GameSite(service), limits);
    // Port 0 lets the system choose a free port; binding before the thread starts makes the number
    // known to the clients.
    const int port = http.Bind("127.0.0.1", 0);
    std::thread serving([&] { http.Listen(); });
    while (true) {
      bench::LoadClient probe("127.0.0.1", port, {});
      if (probe.Health()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string payload = TypicalPayload();
    const Run health = Measure(port, HealthRequest{});
    const Run save = Measure(port, SaveRequest{payload, SystemClock().UtcNow().Seconds()});
    const Run columns = Measure(port, SaveRequest{payload, SystemClock().UtcNow().Seconds(), true});
    // Stop comes before join, since the serving thread ends only when Listen returns.
    http.Stop();
    serving.join();
    std::printf("anvil-server on loopback, %d client threads, %d server threads, %.0f s each, payload %zu bytes\n",
                kThreads, kThreads, kSeconds, payload.size());
    std::printf("%-22s %12s %10s %10s %8s\n", "request", "per second", "p50 ms", "p99 ms", "errors");
    std::printf("%-22s %12.0f %10.3f %10.3f %8zu\n", "GET /health", health.perSecond, health.p50, health.p99,
                health.errors);
    std::printf("%-22s %12.0f %10.3f %10.3f %8zu\n", "signed storage save", save.perSecond, save.p50, save.p99,
                save.errors);
    std::printf("%-22s %12.0f %10.3f %10.3f %8zu\n", "same, keys as columns", columns.perSecond, columns.p50, columns.p99,
                columns.errors);
    std::printf("save / health throughput ratio: %.2f, with the keys as %zu columns %.2f (aim: at least 0.50)\n",
                save.perSecond / health.perSecond, nlohmann::json::parse(payload).size(), columns.perSecond / health.perSecond);
    // Only failed requests make the exit code 1; a ratio below the printed aim does not.
    status = save.errors == 0 && health.errors == 0 && columns.errors == 0 ? 0 : 1;
  }
  std::filesystem::remove_all(folder);
  return status;
}
