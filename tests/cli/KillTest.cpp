// The game killed at random moments of play, started again each time (the short run; `make soak` runs a
// thousand kills).
#include <gtest/gtest.h>

#include "tests/TestFolder.h"
#include "tests/cli/KillHarness.h"

namespace anvil {
namespace {

TEST(KillTest, TwentyFiveKillsMidPlayLoseNothingOnDiskAndNeverDamageTheSave) {
  const auto folder = test::FreshTestFolder("kills");
  const KillFigures figures = RandomKills(folder / "data", folder, 25, 20240301);
  EXPECT_EQ(figures.kills, 25);
  EXPECT_EQ(figures.savesLost, 0);
  EXPECT_EQ(figures.damaged, 0);
  EXPECT_EQ(figures.countsBroken, 0);
  for (const auto& fault : figures.faults) ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace anvil
