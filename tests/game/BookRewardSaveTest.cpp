#include <gtest/gtest.h>

#include "BoardHelpers.h"
#include "platform/UiButton.h"

namespace anvil::test {
namespace {

class BookRewardSave : public BoardFixture {};

// The diamonds of a collected reward and the reward's state reach the disk in the same frame, so a crash
// right after collecting neither pays it twice nor loses it.
TEST_F(BookRewardSave, ACrashRightAfterCollectingPaysTheRewardOnce) {
  StartPastGuide({{KIND_WEAPON, 1}});
  OpenBag(2);
  WeaponBook& page = book(KIND_WEAPON);
  ASSERT_EQ(page._rewardState[1], WeaponBook::REWARD_WAITING);
  SaveNow();  // the waiting reward is on the disk, as after any earlier pause
  ASSERT_EQ(OnDisk().GetInt("BookC0"), 1);
  const double diamonds = gm().Diamond();

  page.ClickRewardBtn(2);
  ASSERT_TRUE(Object("PopUpCanvas/PopUps/BookRewardPop/BookRewardBtn").GetComponent<Button>()->Click());
  ASSERT_DOUBLE_EQ(gm().Diamond(), diamonds + 10.0);
  Frames(1);
  session_.reset();  // killed: no pause, no quit
  StartPlay();
  EXPECT_DOUBLE_EQ(gm().Diamond(), diamonds + 10.0);
  EXPECT_NE(book(KIND_WEAPON)._rewardState[1], WeaponBook::REWARD_WAITING) << "the reward could be collected again";
}

}  // namespace
}  // namespace anvil::test
