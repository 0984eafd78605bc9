#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardHelpers.h"
#include "platform/UiButton.h"

// What the player paid for is in the save even while it is on its way: a make whose hammer has not
// struck, a piece still landing, a merge whose result has not appeared, a star from a make.
namespace anvil::test {
namespace {

enum class Stop { Quit, KillAfterPause };
enum class Flight { HammerUp, PieceLanding, MergeResult, Star };

struct InFlightCase {
  const char* name;
  Flight flight;
  Stop stop;
};

class PiecesInFlight : public BoardFixture, public ::testing::WithParamInterface<InFlightCase> {
 protected:
  // True while a hammer is on the weapon tab.
  bool HammerUp() {
    GameObject* folder = gm()._tapForder[KIND_WEAPON];
    for (size_t i = 0; i < folder->ChildCount(); ++i) {
      if (folder->Child(i).ActiveSelf() && folder->Child(i).Name().find("hammer") != std::string::npos) return true;
    }
    return false;
  }
  // The game ends as the case says: quit, or paused and then killed without a quit.
  void StopAndStartAgain(Stop stop) {
    if (stop == Stop::Quit) {
      engine().Quit();
    } else {
      engine().SetPaused(true);
      Frames(1);  // the pause's writes reach the disk at the end of a frame
    }
    session_.reset();
    StartPlay();
  }
};

TEST_P(PiecesInFlight, AreInTheSaveWhenTheGameEnds) {
  const InFlightCase& c = GetParam();
  StartPastGuide({{KIND_WEAPON, 5}});
  equip(KIND_WEAPON)._makeSaveRate = 0;
  gm()._makeFastRateUp = 0;
  gm().doubleRate = 0;
  gm()._starRate = c.flight == Flight::Star ? 1000 : 0;
  int expectTier1 = 0, expectTier2 = 0, expectStars = 0;
  if (c.flight == Flight::MergeResult) {
    MouseEventEquip* a = Spawn(KIND_WEAPON, 1, {-2.0f, -1.0f});
    MouseEventEquip* b = Spawn(KIND_WEAPON, 1, {2.0f, -1.0f});
    Settle();
    Drag(a->gameObject(), b->gameObject().Position());  // the result lands 0.25 s after the drop
    expectTier2 = 1;
  } else {
    const int stockBefore = gm().CurMakeNum();
    ASSERT_TRUE(Object("Canvas/MakeBtn").GetComponent<Button>()->Click());
    ASSERT_EQ(gm().CurMakeNum(), stockBefore - 1);
    if (c.flight == Flight::PieceLanding) {
      // The hammer has struck; the piece is due a quarter second later.
      ASSERT_GT(FramesUntil(60, [&] { return !HammerUp(); }), 0);
    }
    expectTier1 = 1;
    expectStars = c.flight == Flight::Star ? 1 : 0;
  }
  const auto board = [&] {
    return std::vector<int>{TierCount(KIND_WEAPON, 1), TierCount(KIND_WEAPON, 2), TierCount(KIND_WEAPON, 0)};
  };
  const std::vector<int> expected{expectTier1, expectTier2, expectStars};
  ASSERT_NE(board(), expected) << "the case must stop while something is still on its way";
  const int makes = gm().CurMakeNum();

  StopAndStartAgain(c.stop);
  EXPECT_EQ(board(), expected) << "tier-1 pieces, tier-2 pieces, stars";
  EXPECT_EQ(gm().PutNum(KIND_WEAPON), expectTier1 + expectTier2);
  EXPECT_EQ(gm().CurMakeNum(), makes) << "the make stays spent";
}

INSTANTIATE_TEST_SUITE_P(
    Table, PiecesInFlight,
    ::testing::Values(InFlightCase{"hammer_up_quit", Flight::HammerUp, Stop::Quit},
                      InFlightCase{"hammer_up_killed_after_pause", Flight::HammerUp, Stop::KillAfterPause},
                      InFlightCase{"piece_landing_quit", Flight::PieceLanding, Stop::Quit},
                      InFlightCase{"piece_landing_killed_after_pause", Flight::PieceLanding, Stop::KillAfterPause},
                      InFlightCase{"merge_result_quit", Flight::MergeResult, Stop::Quit},
                      InFlightCase{"merge_result_killed_after_pause", Flight::MergeResult, Stop::KillAfterPause},
                      InFlightCase{"star_of_a_make_quit", Flight::Star, Stop::Quit}),
    [](const auto& info) { return std::string(info.param.name); });

// A hammer on a tab the player leaves strikes at once: its piece lands on the hidden tab instead of waiting
// there, counted, until the tab comes back.
TEST_F(PiecesInFlight, AHammerOnATabLeftStrikesAtOnce) {
  StartPastGuide({{KIND_WEAPON, 5}});
  gm().doubleRate = 0;
  gm()._starRate = 0;
  ASSERT_TRUE(Object("Canvas/MakeBtn").GetComponent<Button>()->Click());
  ASSERT_TRUE(Object("Canvas/Hud/ShieldTab").GetComponent<Button>()->Click());
  Frames(30);
  EXPECT_EQ(PieceCount(KIND_WEAPON), 1) << "the piece landed while the weapon tab was hidden";
  EXPECT_EQ(gm().PutNum(KIND_WEAPON), 1);
  ASSERT_TRUE(Object("Canvas/Hud/WeaponTab").GetComponent<Button>()->Click());
  Frames(60);
  EXPECT_EQ(PieceCount(KIND_WEAPON), 1) << "and the hammer never strikes twice";
  EXPECT_EQ(gm().PutNum(KIND_WEAPON), 1);
}

}  // namespace
}  // namespace anvil::test
