#include <gtest/gtest.h>

#include "RewardsFixture.h"
#include "combat/PlayerState.h"
#include "platform/UiButton.h"

namespace anvil::test {
namespace {

class StorkFlight : public RewardsFixture {
 protected:
  bool shopWorks() { return shopButton()->GetComponent<Button>()->Interactable(); }
  // A player past the first-play guide, whose bar works.
  void StartPastTheGuide() {
    SeedSave({{"PFir", 1}});
    StartShop("none");
    ASSERT_TRUE(shopWorks());
  }
};

TEST_F(StorkFlight, AnUntappedStorkCrossesLeavesAtItsGoalAndTheTimerStartsAgain) {
  StartPastTheGuide();
  ASSERT_TRUE(NextStork());
  StorkMove& move = flyer(0);
  EXPECT_EQ(stork().Position().x, AdManager::_storkPos.x);
  EXPECT_FALSE(ads().TimerRunning()) << "the timer waits while the stork flies";
  Frames(1);
  ASSERT_NE(shopButton(), nullptr);
  // The bar keeps its places: the shop button stays where it is, disabled while the stork flies.
  EXPECT_TRUE(shopButton()->ActiveSelf()) << "no hole in the bar";
  EXPECT_FALSE(shopWorks());
  EXPECT_TRUE(move._storkBtn->ActiveSelf());
  const float seconds = (AdManager::_storkPos.x - move._goalPos) / move._oriMoveSpeed;
  Frames(static_cast<int>(seconds * 60.0f) - 30);
  EXPECT_TRUE(stork().ActiveSelf());
  EXPECT_GT(stork().Position().x, move._goalPos);
  Frames(60);
  EXPECT_FALSE(stork().ActiveSelf());
  EXPECT_TRUE(shopButton()->ActiveSelf());
  EXPECT_TRUE(shopWorks());
  EXPECT_FALSE(move._storkBtn->ActiveSelf());
  EXPECT_TRUE(ads().TimerRunning());
  EXPECT_NEAR(ads().TimerLeft(), ads()._storkTime, 1.0f);
}

TEST_F(StorkFlight, ATappedStorkGoesAtOnceAndTheShopButtonComesBackASecondLater) {
  StartPastTheGuide();
  ASSERT_TRUE(NextStork());
  Frames(30);
  const Vec2 at = stork().Position();
  engine().Touch().Down(at);
  Frames(1);
  engine().Touch().Up(at);
  EXPECT_FALSE(stork().ActiveSelf());
  const auto asked = Asked();
  EXPECT_TRUE(Contains(asked, "RewardPopUp") || Contains(asked, "AdPopUp"));
  EXPECT_TRUE(ads().TimerRunning());
  Frames(50);
  EXPECT_TRUE(shopButton()->ActiveSelf());
  EXPECT_FALSE(shopWorks());
  Frames(15);
  EXPECT_TRUE(shopWorks());
}

// A flight that begins while the first-play guide holds the bar leaves the guide's hold alone.
TEST_F(StorkFlight, AFlightFreesOnlyTheShopButtonItDisabled) {
  StartPastTheGuide();
  shopButton()->GetComponent<Button>()->SetInteractable(false);
  ASSERT_TRUE(NextStork());
  StorkMove& move = flyer(0);
  const float seconds = (AdManager::_storkPos.x - move._goalPos) / move._oriMoveSpeed;
  Frames(static_cast<int>(seconds * 60.0f) + 30);
  ASSERT_FALSE(stork().ActiveSelf());
  EXPECT_FALSE(shopWorks());
}

// A flyer put away by anything but its goal or a tap (a scene change, the dungeon) leaves the shop working.
TEST_F(StorkFlight, AFlyerPutAwayMidFlightLeavesTheShopWorking) {
  StartPastTheGuide();
  ASSERT_TRUE(NextStork());
  Frames(10);
  ASSERT_FALSE(shopWorks());
  stork().SetActive(false);
  EXPECT_TRUE(shopWorks());
}

TEST_F(StorkFlight, TheStorkKeepsItsPaceAndAPlainMoverFollowsTheWarrior) {
  StartShop("none");
  player()._moveSpeedRate[0] = 50.0f;
  player().MoveSpeedCalculate();
  ASSERT_TRUE(NextStork());
  Frames(2);
  StorkMove& move = flyer(0);
  EXPECT_EQ(move._moveSpeed, move._oriMoveSpeed);
  const float x = stork().Position().x;
  Frames(60);
  // Sixty frames are one second, so the distance flown equals the speed.
  EXPECT_NEAR(x - stork().Position().x, move._oriMoveSpeed, 1e-3f);

  GameObject& plain = scene().CreateObject("Mover");
  // Kept inactive until its speed, player and goal are set, so it never runs with them unset.
  plain.SetActive(false);
  auto& mover = plain.AddComponent<PrefabMove>();
  mover._oriMoveSpeed = 2.0f;
  mover._playerState = &player();
  mover._goalPos = -100.0f;
  plain.SetActive(true);
  Frames(2);
  EXPECT_FLOAT_EQ(player()._moveSpeedTotal, 50.0f);
  EXPECT_FLOAT_EQ(mover._moveSpeed, 3.0f) << "a move bonus of 50 flies a plain mover at 1.5 times its speed";
  // The argument takes the place of the player's bonus: with 0 the mover is back at its own speed,
  // though the player's total is still 50.
  mover.MoveEvent(0.0f);
  EXPECT_FLOAT_EQ(mover._moveSpeed, 2.0f);
}

// However often the timer is asked for, one runs; and while a flyer is out, no second one starts.
TEST_F(StorkFlight, OneTimerAndOneFlightAtATime) {
  StartShop("none");
  for (int i = 0; i < 5; ++i) ads().StartAdTimerCoroutine();
  EXPECT_EQ(Routines(ads()), 1u);
  const int first = NextFlyer();
  ASSERT_GE(first, 0);
  GameObject& out = first == 0 ? stork() : goblin();
  // The timer asked for again while the flyer is out: when it runs out the flyer stays as it is.
  ads().StartAdTimerCoroutine();
  ads().StartAdTimerCoroutine();
  EXPECT_EQ(Routines(ads()), 1u);
  Frames(60);
  // No frame runs between this reading and the stop below, so the exact comparison later fails if
  // the flyer is put back at its start.
  const float x = out.Position().x;
  flyer(first)._moveSpeed = 0.0f;  // it hovers, so it is still out when the timer runs out
  Frames(61 * 60);
  EXPECT_TRUE(out.ActiveSelf());
  EXPECT_EQ(out.Position().x, x) << "not sent again from the start";
  EXPECT_FALSE((first == 0 ? goblin() : stork()).ActiveSelf());
  // Only stork flights are counted, so a second launch of the stork would show here.
  EXPECT_EQ(ads()._storkCount, first == 0 ? 1 : 0);
}

TEST_F(StorkFlight, ATakingOffFlyerClosesTheRewardPopups) {
  StartShop("none");
  popups().RewardPopUp(0, 100.0);
  Frames(1);
  ASSERT_TRUE(popups()._rewardPopUp[0]->ActiveSelf());
  ASSERT_GE(NextFlyer(), 0);
  Frames(40);
  EXPECT_FALSE(popups()._rewardPopUp[0]->ActiveSelf());
}

TEST_F(StorkFlight, TheDispatcherTapsTheFlyerThatIsOut) {
  StartShop("none");
  const int index = NextFlyer();
  ASSERT_GE(index, 0);
  // Read and dropped, so that the list taken after the tap holds only what the tap asked for.
  Asked();
  dispatcher().Dispatch(19);
  EXPECT_FALSE((index == 0 ? stork() : goblin()).ActiveSelf());
  const auto asked = Asked();
  if (index == 1) {
    EXPECT_TRUE(Contains(asked, "GoblinePopUp"));
  }
  if (index == 0) {
    EXPECT_TRUE(Contains(asked, "RewardPopUp") || Contains(asked, "AdPopUp"));
  }
}

}  // namespace
}  // namespace anvil::test
