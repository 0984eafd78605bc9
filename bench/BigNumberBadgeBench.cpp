// The number formatter as the game calls it: with its badge refresh over 30 upgrade rows, against
// snprintf("%.3f") of the same values.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "board/BigNumber.h"
#include "board/GameManager.h"
#include "platform/Engine.h"
#include "upgrades/WarriorUpgrade_Int.h"

namespace anvil {
namespace {

// Spreads values from 1.2345 up to about 1e301: the exponent is i % 300 plus at most 2.22, which
// stays below the double limit near 1.8e308. The count of 1024 is a power of two, so the loops can
// wrap their index with & 1023; change both together.
std::vector<double> Values() {
  std::vector<double> values;
  for (int i = 0; i < 1024; ++i) values.push_back(std::pow(10.0, (i % 300) + 0.37 * (i % 7)) * 1.2345);
  return values;
}

// Builds the scene outside the timed loop. `formatter` stays null until the scene callback has
// run, so the scene must be loaded before the loop uses it.
void BM_ChangeBigNumberWith30UpgradeRows(benchmark::State& state) {
  Engine engine(1);
  BigNumber* formatter = nullptr;
  engine.RegisterScene("Bench", [&](Scene& s) {
    GameObject& main = s.CreateObject("Main");
    formatter = &main.AddComponent<BigNumber>();
    auto& gm = main.CreateChild("GameManager").AddComponent<GameManager>();
    gm.SetCoin(5e6);
    gm.SetDiamond(2000);
    gm._specailMark = &main.CreateChild("SpecialMark");
    gm._fatherMark_1 = &main.CreateChild("Mark1");
    gm._fatherMark_2 = &main.CreateChild("Mark2");
    formatter->_gameManager = &gm;
    for (int i = 0; i < 30; ++i) {
      GameObject& holder = main.CreateChild("Row");
      auto& row = holder.AddComponent<WarriorUpgrade_MakeMax>();
      row._gameManager = &gm;
      row._saveName = i % 2 ? "Up" : "WUp";
      // Prices grow with the cube of the row number and straddle the 5e6 coins set above: row 16
      // costs 4,913,000 and row 17 costs 5,832,000.
      row._price = 1e3 * (i + 1) * (i + 1) * (i + 1);
      row._maxLevel = 100;
      row._upMark = &holder.CreateChild("Mark");
      formatter->_warriorUpgrade.push_back(&row);
    }
  });
  engine.LoadSceneNow("Bench");
  const auto values = Values();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(formatter->ChangeBigNumber(values[i++ & 1023]));
  }
}

void BM_SnprintfSameValues(benchmark::State& state) {
  const auto values = Values();
  size_t i = 0;
  // Large enough for the longest value, about 301 integer digits plus the point and three
  // decimals.
  char buffer[512];
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.3f", values[i++ & 1023]));
    // Makes the compiler treat the buffer's contents as read, so the writes stay part of the
    // measured work.
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_ChangeBigNumberWith30UpgradeRows);
BENCHMARK(BM_SnprintfSameValues);

}  // namespace
}  // namespace anvil
