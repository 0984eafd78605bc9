// One simulated hour (216,000 frames at 1/60 s) of the main scene with the reward layer at work (the advert
// timer sending a stork or a goblin every minute, each crossing the battle strip, and the forge, coin and
// speed boosts running all hour) against the same hour with the timer stopped and no boost; the ratio is
// what the reward layer costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>

#include "app/session/GameSession.h"
#include "platform/DateTimeText.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SaveFileStore.h"
#include "rewards/AdManager.h"
#include "rewards/BuffOnOff.h"

namespace anvil {
namespace {

constexpr long long kHour = 216000;

struct Hour {
  double wall = 0.0;  // seconds of real time
  double cpu = 0.0;   // seconds of processor time (the disk's syncs of the saves left out)
  int flights = 0;    // storks and goblins the timer sent
};

// One hour of play from a fresh save past the first-play guide.
Hour PlayHour(bool rewards) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("anvil-rewards-bench-" + std::to_string(::getpid()) + (rewards ? "-on" : "-off"));
  std::filesystem::remove_all(folder);
  SessionOptions options;
  options.saveDir = folder;
  options.tablesDir = ANVIL_SOURCE_DATA_DIR;
  options.seed = 20240301;
  options.now = *ParseIso8601("2024-03-01T12:00:00");
  options.channel = "none";
  {
    FakeClock clock(*options.now);
    SaveFileStore store(folder, &clock);
    (void)store.Write("Save.txt?tag=PFir", true);
    (void)store.Flush();
  }
  auto session = std::make_unique<GameSession>(options);
  session->Start();
  session->Frames(1);
  AdManager* ads = nullptr;
  session->GetEngine().ForEachObject([&](GameObject& o) {
    if (!ads) ads = o.GetComponent<AdManager>();
  });
  if (ads && rewards) {
    for (int k = 0; k < BOOST_KIND_COUNT; ++k) ads->_ad_MakeDouble[static_cast<size_t>(k)]->StartTimerCountCoroutine(2.0f * 3600.0f);
  } else if (ads) {
    ads->StopAllRoutines();
  }
  Hour hour;
  bool out = false;
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpuStart = std::clock();
  for (long long frame = 0; frame < kHour; ++frame) {
    session->Frames(1);
    const bool now = ads && ((ads->_stork[0] && ads->_stork[0]->ActiveSelf()) || (ads->_stork[1] && ads->_stork[1]->ActiveSelf()));
    if (now && !out) ++hour.flights;
    out = now;
  }
  hour.cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  hour.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  session.reset();
  std::filesystem::remove_all(folder);
  return hour;
}

void BM_PlayHourWithRewardsAgainstWithout(benchmark::State& state) {
  Hour with, without;
  for (auto _ : state) {
    with = PlayHour(true);
    without = PlayHour(false);
    state.SetIterationTime(with.wall);
  }
  state.counters["with_s"] = with.wall;
  state.counters["without_s"] = without.wall;
  state.counters["ratio"] = without.wall > 0.0 ? with.wall / without.wall : 0.0;
  state.counters["cpu_ratio"] = without.cpu > 0.0 ? with.cpu / without.cpu : 0.0;
  state.counters["flights"] = with.flights;
  state.counters["flights_without"] = without.flights;
}

BENCHMARK(BM_PlayHourWithRewardsAgainstWithout)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace anvil
