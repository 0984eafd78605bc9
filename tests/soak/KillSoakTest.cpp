// A thousand kills of the game at random moments of play (`make soak`); the figures go to the test's
// properties and to standard output.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "tests/TestFolder.h"
#include "tests/cli/KillHarness.h"

namespace anvil {
namespace {

// Runs long series of kills through the kill harness and requires that no save, earning, piece or
// purchase is lost or counted twice. Each test gives the harness a fresh folder, a data folder
// inside it and a fixed number of kills, then gets back a struct of counts and fault texts. The
// figures are printed before the checks, so they can be read when a check fails too. The number of
// kills is checked along with the faults, because a series that stopped early could otherwise show
// zero losses.
TEST(KillSoak, AThousandKillsMidPlayLoseNothingOnDiskAndNeverDamageTheSave) {
  const auto folder = test::FreshTestFolder("kill-soak");
  // The steady clock is used because a change to the system time during a long soak would not
  // disturb the measured seconds.
  const auto begin = std::chrono::steady_clock::now();
  const KillFigures figures = RandomKills(folder / "data", folder, 1000, 19991231);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("kill soak: %d kills in %.0f s, saves lost %d, damaged saves %d, broken counts %d\n", figures.kills,
              seconds, figures.savesLost, figures.damaged, figures.countsBroken);
  // Recorded properties end up in the test report when gtest is asked to write one, apart from the
  // printed line.
  RecordProperty("kills", figures.kills);
  RecordProperty("saves_lost", figures.savesLost);
  RecordProperty("damaged", figures.damaged);
  EXPECT_EQ(figures.kills, 1000);
  EXPECT_EQ(figures.savesLost, 0);
  EXPECT_EQ(figures.damaged, 0);
  EXPECT_EQ(figures.countsBroken, 0);
  // The expectations above do not stop the test, so the fault texts are still listed after a
  // failed count. A single text fails the test by itself, even with all the counts at zero.
  for (const auto& fault : figures.faults) ADD_FAILURE() << fault;
}

TEST(KillSoak, FourHundredKillsAroundOfflineEarningsNeverLoseNorDoubleThem) {
  const auto folder = test::FreshTestFolder("kill-soak-offline");
  const auto begin = std::chrono::steady_clock::now();
  // Losing and doubling are opposite faults, and a cure for one can bring on the other, so they
  // are counted apart.
  const OfflineKillFigures figures = OfflineKills(folder / "data", folder, 400, 20240304);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("offline kill soak: %d kills in %.0f s, %d offered, %d told, %d on disk, %d in the background with "
              "the offer open, %d lost, %d doubled\n",
              figures.kills, seconds, figures.offered, figures.told, figures.landed, figures.backgrounded, figures.lost,
              figures.doubled);
  RecordProperty("kills", figures.kills);
  EXPECT_EQ(figures.kills, 400);
  // Every kill must have had an offer at stake; with fewer than 400 offers, zero lost would prove
  // less than it seems. The told, landed and backgrounded counts are printed only, and no
  // expectation holds them to a value.
  EXPECT_EQ(figures.offered, 400);
  EXPECT_EQ(figures.lost, 0);
  EXPECT_EQ(figures.doubled, 0);
  for (const auto& fault : figures.faults) ADD_FAILURE() << fault;
}

TEST(KillSoak, ThreeHundredKillsOnABoardOfMoreThanAThousandObjectsLoseNoPieceNorStar) {
  const auto folder = test::FreshTestFolder("kill-soak-board");
  const auto begin = std::chrono::steady_clock::now();
  const BoardKillFigures figures = BigBoardKills(folder / "data", folder, 300, 1120, 20240305);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("board kill soak: %d kills in %.0f s, pieces lost %d, stars lost %d, no readable save %d\n", figures.kills,
              seconds, figures.piecesLost, figures.starsLost, figures.damaged);
  RecordProperty("kills", figures.kills);
  EXPECT_EQ(figures.kills, 300);
  // Pieces and stars have separate counts, so a failure shows at once which of the two went
  // missing.
  EXPECT_EQ(figures.piecesLost, 0);
  EXPECT_EQ(figures.starsLost, 0);
  EXPECT_EQ(figures.damaged, 0);
  for (const auto& fault : figures.faults) ADD_FAILURE() << fault;
}

TEST(KillSoak, FourHundredKillsAroundPurchasesGrantEachPaidPurchaseOnce) {
  const auto folder = test::FreshTestFolder("kill-soak-purchase");
  const auto begin = std::chrono::steady_clock::now();
  const PurchaseKillFigures figures = PurchaseKills(folder / "data", folder, 400, 20240307);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("purchase kill soak: %d kills in %.0f s, %d purchases paid, %d starts delivered one again, %d lost, "
              "%d doubled, no readable save %d\n",
              figures.kills, seconds, figures.paid, figures.redelivered, figures.lost, figures.doubled, figures.damaged);
  RecordProperty("kills", figures.kills);
  EXPECT_EQ(figures.kills, 400);
  // The paid and redelivered counts are not checked. A purchase delivered again at a later start
  // is no failure here, as long as it does not show up as doubled.
  EXPECT_EQ(figures.lost, 0);
  EXPECT_EQ(figures.doubled, 0);
  EXPECT_EQ(figures.damaged, 0);
  for (const auto& fault : figures.faults) ADD_FAILURE() << fault;
}

TEST(KillSoak, ThreeHundredKillsAroundCloudLoadsAlwaysLeaveOneGameWhole) {
  const auto folder = test::FreshTestFolder("kill-soak-cloud");
  const auto begin = std::chrono::steady_clock::now();
  const CloudLoadKillFigures figures = CloudLoadKills(folder / "data", folder, 300, 20240309);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("cloud load kill soak: %d kills in %.0f s, %d starts found the loaded game, %d the one before, "
              "%d no readable save, %d neither game whole\n",
              figures.kills, seconds, figures.loaded, figures.kept, figures.noSave, figures.mixed);
  RecordProperty("kills", figures.kills);
  EXPECT_EQ(figures.kills, 300);
  // Either game may be found after a kill, so the split between loaded and kept is left open: 180
  // and 120 would pass as well as 300 and 0. Only an unreadable save or a state that is neither
  // game whole counts against it.
  EXPECT_EQ(figures.noSave, 0);
  EXPECT_EQ(figures.mixed, 0);
  for (const auto& fault : figures.faults) ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace anvil
