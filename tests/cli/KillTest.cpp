// The game killed at random moments of play, started again each time (the short run; `make soak` runs a
// thousand kills).
#include <gtest/gtest.h>

#include "tests/TestFolder.h"
#include "tests/cli/KillHarness.h"

namespace anvil {
namespace {

TEST(KillTest, TwentyFiveKillsMidPlayLoseNothingOnDiskAndNeverDamageTheSave) {
  const auto folder = test::FreshTestFolder("kills");
  // A fixed seed repeats the same draws in each run. The data folder lies inside the scratch
  // folder, apart from the driver's error output.
  const KillFigures figures = RandomKills(folder / "data", folder, 25, 20240301);
  // The run stops early on a damaged save, so the full count also shows that each round was
  // played.
  EXPECT_EQ(figures.kills, 25);
  EXPECT_EQ(figures.savesLost, 0);
  EXPECT_EQ(figures.damaged, 0);
  EXPECT_EQ(figures.countsBroken, 0);
  for (const auto& fault : figures.faults) ADD_FAILURE() << fault;
}

TEST(KillTest, OfflineEarningsCollectedAroundAKillAreOnDiskOnceOrOfferedAgain) {
  const auto folder = test::FreshTestFolder("kills-offline");
  const OfflineKillFigures figures = OfflineKills(folder / "data", folder, 12, 20240302);
  EXPECT_EQ(figures.kills, 12);
  // One offer for each kill: a round that found no earnings would check nothing about their
  // collection.
  EXPECT_EQ(figures.offered, 12);
  EXPECT_EQ(figures.lost, 0);
  EXPECT_EQ(figures.doubled, 0);
  for (const auto& fault : figures.faults) ADD_FAILURE() << fault;
}

TEST(KillTest, ABoardOfMoreThanAThousandObjectsComesBackWholeAfterKills) {
  const auto folder = test::FreshTestFolder("kills-board");
  // 1120 stars and the six seeded pieces make 1126 objects.
  const BoardKillFigures figures = BigBoardKills(folder / "data", folder, 6, 1120, 20240303);
  EXPECT_EQ(figures.kills, 6);
  EXPECT_EQ(figures.piecesLost, 0);
  EXPECT_EQ(figures.starsLost, 0);
  EXPECT_EQ(figures.damaged, 0);
  for (const auto& fault : figures.faults) ADD_FAILURE() << fault;
}

TEST(KillTest, PurchasesPaidAroundAKillAreGrantedOnceEach) {
  const auto folder = test::FreshTestFolder("kills-purchase");
  const PurchaseKillFigures figures = PurchaseKills(folder / "data", folder, 12, 20240306);
  EXPECT_EQ(figures.kills, 12);
  // Without a single payment the checks below would pass with nothing tested.
  EXPECT_GT(figures.paid, 0);
  EXPECT_EQ(figures.lost, 0);
  EXPECT_EQ(figures.doubled, 0);
  EXPECT_EQ(figures.damaged, 0);
  for (const auto& fault : figures.faults) ADD_FAILURE() << fault;
}

TEST(KillTest, ACloudLoadKilledAnywhereLeavesOneGameWholeOnDisk) {
  const auto folder = test::FreshTestFolder("kills-cloud");
  const CloudLoadKillFigures figures = CloudLoadKills(folder / "data", folder, 6, 20240308);
  EXPECT_EQ(figures.kills, 6);
  // How many loads finish before the kill depends on timing, so only the sum is fixed: each of the
  // six kills is followed by one start that finds one game or the other.
  EXPECT_EQ(figures.loaded + figures.kept, 6);
  EXPECT_EQ(figures.noSave, 0);
  EXPECT_EQ(figures.mixed, 0);
  for (const auto& fault : figures.faults) ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace anvil
