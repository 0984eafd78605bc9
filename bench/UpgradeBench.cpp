// The upgrades in the main scene. A coin change that refreshes the badges, the mark and the buy colour of
// every row, against formatting the same amount alone; and one hour of the main scene with every row at a
// middle level and the automatic maker and combine on, against the same hour of a fresh game (with and
// without the upgrade rows).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/session/GameSession.h"
#include "board/BigNumber.h"
#include "board/BigNumberText.h"
#include "board/GameManager.h"
#include "platform/DateTimeText.h"
#include "platform/GameObject.h"
#include "platform/SaveFileStore.h"
#include "platform/UiText.h"
#include "upgrades/Artifacts.h"
#include "upgrades/Upgrade_Auto.h"
#include "upgrades/WarriorUpgrade.h"

namespace anvil {
namespace {

// The main scene of a game past its guide; with `upgraded`, every row and artifact at a middle level and the
// automatic maker and combine bought (and so switched on).
std::unique_ptr<GameSession> MakeGame(const std::string& name, bool upgraded) {
  SessionOptions options;
  options.saveDir = std::filesystem::temp_directory_path() / ("anvil-bench-upgrades-" + name);
  std::filesystem::remove_all(options.saveDir);
  options.tablesDir = ANVIL_SOURCE_DATA_DIR;
  options.now = ParseIso8601("2026-12-22T10:00:00");
  options.seed = 7;
  options.channel = "none";
  {
    FakeClock clock(*options.now);
    SaveFileStore store(options.saveDir, &clock);
    (void)store.Write("Save.txt?tag=PFir", true);
    (void)store.Flush();
  }
  auto session = std::make_unique<GameSession>(options);
  session->Start();
  session->Frames(2);
  if (!upgraded) return session;
  GameObject* holders = session->GetEngine().ActiveScene()->Find("Main/Upgrades");
  for (size_t i = 0; i < holders->ChildCount(); ++i) {
    GameObject& h = holders->Child(i);
    if (auto* row = h.GetComponent<WarriorUpgrade>()) {
      if (row->SaveKey() == "Up11") continue;
      const int top = row->MaxLevel() > 1000000 ? 1 : row->MaxLevel();
      row->SetLevel(std::max(1, top / 2));
    } else if (auto* artifact = h.GetComponent<Artifact_03>()) {
      artifact->SetLevel(artifact->_maxLevel / 2);
    }
  }
  session->Frames(2);
  return session;
}

GameManager& Manager(GameSession& session) {
  return *session.GetEngine().ActiveScene()->FindAnywhere("GameManager")->GetComponent<GameManager>();
}

// The amounts a run of coin changes goes through: kills of a stage paying 30 coins each (so the balance
// crosses a row's price now and then), or, with `jumps`, a balance that grows by 70 % each time (so most
// rows change between affordable and not at every change).
struct Amounts {
  bool jumps;
  double coins = 0.0;
  int step = 0;
  double Next() {
    if (jumps) {
      coins = coins * 1.7 + 3.0;
      if (coins > 1e300) coins = 1.0;
    } else {
      coins = ++step % 4096 == 0 ? 0.0 : coins + 30.0;
    }
    return coins;
  }
};

void CoinChange(benchmark::State& state, bool jumps) {
  auto session = MakeGame(jumps ? "coins-jumps" : "coins-kills", false);
  GameManager& gm = Manager(*session);
  BigNumber& formatter = *gm._bigNumber;
  state.counters["rows"] = static_cast<double>(formatter._warriorUpgrade.size());
  Amounts amounts{jumps};
  for (auto _ : state) {
    // The coins change and the counter's text is written through the formatter, which refreshes the two
    // page badges and every row's mark and buy colour.
    const double coins = amounts.Next();
    gm.SetCoin(coins);
    gm._coinText->SetText(formatter.ChangeBigNumber(coins));
  }
}

void FormatAlone(benchmark::State& state, bool jumps) {
  Amounts amounts{jumps};
  for (auto _ : state) {
    std::string text = FormatBigNumber(amounts.Next());
    benchmark::DoNotOptimize(text);
  }
}

void BM_KillCoinsRefreshEveryRow(benchmark::State& state) { CoinChange(state, false); }
void BM_KillCoinsFormattedAlone(benchmark::State& state) { FormatAlone(state, false); }
void BM_JumpingCoinsRefreshEveryRow(benchmark::State& state) { CoinChange(state, true); }
void BM_JumpingCoinsFormattedAlone(benchmark::State& state) { FormatAlone(state, true); }

// An hour of play; `withoutRows` switches the upgrade rows off (no row objects, no marks refreshed), as
// the main scene was before the upgrades.
void HourOfPlay(benchmark::State& state, bool upgraded, bool withoutRows = false) {
  for (auto _ : state) {
    state.PauseTiming();
    auto session = MakeGame(upgraded ? "hour-upgraded" : withoutRows ? "hour-bare" : "hour-fresh", upgraded);
    if (withoutRows) {
      Manager(*session)._bigNumber->_warriorUpgrade.clear();
      session->GetEngine().ActiveScene()->Find("Main/Upgrades")->SetActive(false);
    }
    auto* store = session->GetEngine().Service<SaveFileStore>();
    const std::uint64_t rewrites = store ? store->RewriteCount() : 0;
    state.ResumeTiming();
    session->Advance(3600.0);
    state.PauseTiming();
    state.counters["pieces"] = Manager(*session).PutNum(0);
    // Synced rewrites of the save in the hour (two fsyncs each).
    if (store) state.counters["rewrites"] = static_cast<double>(store->RewriteCount() - rewrites);
    session.reset();
    state.ResumeTiming();
  }
}

void BM_HourOfAFreshGame(benchmark::State& state) { HourOfPlay(state, false); }
void BM_HourOfAFreshGameWithoutRows(benchmark::State& state) { HourOfPlay(state, false, true); }
void BM_HourWithEveryRowAtAMiddleLevel(benchmark::State& state) { HourOfPlay(state, true); }

BENCHMARK(BM_KillCoinsRefreshEveryRow);
BENCHMARK(BM_KillCoinsFormattedAlone);
BENCHMARK(BM_JumpingCoinsRefreshEveryRow);
BENCHMARK(BM_JumpingCoinsFormattedAlone);
BENCHMARK(BM_HourOfAFreshGameWithoutRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HourOfAFreshGame)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HourWithEveryRowAtAMiddleLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace anvil
