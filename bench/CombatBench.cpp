// One simulated hour of combat (216,000 frames at 1/60 s) on the real main scene, against the same hour of
// an empty scene, in the same run; the ratio is the cost of the whole game per frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "app/session/GameSession.h"
#include "combat/Generator.h"
#include "combat/StageManager.h"
#include "platform/DateTimeText.h"
#include "platform/Engine.h"
#include "platform/SaveFileStore.h"

namespace anvil {
namespace {

// Times kHour frames of a seeded game session, then as many engine steps on a scene with nothing
// in it, and reports both as counters. The benchmark writes a save into a temp folder named after
// the process, builds the session on that folder and runs one frame before the clock starts.
// EmptyHour uses the session's own step length on a bare Engine, so both sides cover the same
// simulated time.
constexpr long long kHour = 216000;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A save with every tab full (20 pieces of tiers 1..8 per kind) and the first-play guide done.
void SeedFullBoard(const std::filesystem::path& folder, DateTime now) {
  FakeClock clock(now);
  SaveFileStore store(folder, &clock);
  const std::string tag = "Save.txt?tag=";
  (void)store.Write(tag + "PFir", true);
  for (int k = 0; k < 4; ++k) {
    const std::string kind = std::to_string(k);
    (void)store.Write(tag + "MMTLv" + kind, 8);
    (void)store.Write(tag + "LC" + kind, 20);
    (void)store.Write(tag + "CurPN" + kind, 20);
    // Tiers repeat every eight pieces: i = 0 and i = 8 both get tier 1, so tiers 1 to 4 come three
    // times and 5 to 8 twice.
    for (int i = 0; i < 20; ++i) (void)store.Write(tag + kind + "FLv" + std::to_string(i), 1 + i % 8);
  }
  (void)store.Flush();
}

double EmptyHour() {
  Engine engine(1);
  engine.RegisterScene("Empty", [](Scene&) {});
  engine.LoadSceneNow("Empty");
  const auto start = std::chrono::steady_clock::now();
  for (long long i = 0; i < kHour; ++i) engine.Step(GameSession::STEP);
  return Seconds(start);
}

void BM_CombatHourAgainstEmptyHour(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / ("anvil-combat-bench-" + std::to_string(::getpid()));
  double play = 0.0, empty = 0.0, stage = 0.0;
  for (auto _ : state) {
    std::filesystem::remove_all(folder);
    SessionOptions options;
    options.saveDir = folder;
    options.tablesDir = ANVIL_SOURCE_DATA_DIR;
    options.seed = 20240301;
    options.now = *ParseIso8601("2024-03-01T12:00:00");
    options.channel = "none";
    SeedFullBoard(folder, *options.now);
    auto session = std::make_unique<GameSession>(options);
    session->Start();
    session->Frames(1);
    const auto start = std::chrono::steady_clock::now();
    session->Frames(kHour);
    play = Seconds(start);
    // Only the played hour counts as the iteration's time; seeding, start-up and the empty hour
    // stay out.
    state.SetIterationTime(play);
    Generator* gen = nullptr;
    session->GetEngine().ForEachObject([&](GameObject& o) {
      if (!gen) gen = o.GetComponent<Generator>();
    });
    // Copied out now, because the generator goes away with the session reset below.
    stage = gen ? gen->_curStage : 0.0;
    session.reset();
    empty = EmptyHour();
  }
  std::filesystem::remove_all(folder);
  state.counters["play_s"] = play;
  state.counters["empty_s"] = empty;
  state.counters["ratio"] = empty > 0.0 ? play / empty : 0.0;
  // A played hour of 2.16 s, for example, is 10 microseconds per frame.
  state.counters["play_us_per_frame"] = play * 1e6 / kHour;
  state.counters["stage_reached"] = stage;
}

BENCHMARK(BM_CombatHourAgainstEmptyHour)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace anvil
