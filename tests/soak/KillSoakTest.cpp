// A thousand kills of the game at random moments of play (`make soak`); the figures go to the test's
// properties and to standard output.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "tests/TestFolder.h"
#include "tests/cli/KillHarness.h"

namespace anvil {
namespace {

TEST(KillSoak, AThousandKillsMidPlayLoseNothingOnDiskAndNeverDamageTheSave) {
  const auto folder = test::FreshTestFolder("kill-soak");
  const auto begin = std::chrono::steady_clock::now();
  const KillFigures figures = RandomKills(folder / "data", folder, 1000, 19991231);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("kill soak: %d kills in %.0f s, saves lost %d, damaged saves %d, broken counts %d\n", figures.kills,
              seconds, figures.savesLost, figures.damaged, figures.countsBroken);
  RecordProperty("kills", figures.kills);
  RecordProperty("saves_lost", figures.savesLost);
  RecordProperty("damaged", figures.damaged);
  EXPECT_EQ(figures.kills, 1000);
  EXPECT_EQ(figures.savesLost, 0);
  EXPECT_EQ(figures.damaged, 0);
  EXPECT_EQ(figures.countsBroken, 0);
  for (const auto& fault : figures.faults) ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace anvil
