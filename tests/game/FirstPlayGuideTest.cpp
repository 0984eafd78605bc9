/*
 * Runs the first-play guide through a table of tap orders and checks that each ends in one tier 2
 * weapon. Taps from the case surround the forge button; the test then waits for the hand, drags
 * one tier 1 weapon onto the other and expects the guide to stop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardHelpers.h"
#include "platform/UiButton.h"

// The first-play guide leads to its merge whatever the player taps first.
namespace anvil::test {
namespace {

// What the player does before and right after the guide's forge button.
struct GuideCase {
  const char* name;
  std::vector<std::string> before;  // buttons tapped before the guide's forge button
  // A non-empty list must leave the weapon tab, since the test then expects no hand until it taps
  // WeaponTab itself.
  std::vector<std::string> after;   // buttons tapped right after it, before the hammer strikes
};

class GuideWhateverTappedFirst : public BoardFixture, public ::testing::WithParamInterface<GuideCase> {
 protected:
  // A failed assertion here leaves only this helper, so the calling test still runs on.
  void Tap(const std::string& name) {
    GameObject* o = scene().FindAnywhere(name);
    ASSERT_TRUE(o && o->ActiveInHierarchy()) << name;
    ASSERT_TRUE(o->GetComponent<Button>()->Click()) << name;
    Frames(1);
  }
};

TEST_P(GuideWhateverTappedFirst, TheHandShowsTheWeaponMergeAndTheGuideEnds) {
  const GuideCase& c = GetParam();
  StartPlay();
  NoStars();
  ASSERT_TRUE(guide().Running());
  for (const std::string& name : c.before) Tap(name);
  Tap("MakeFirstBtn");
  for (const std::string& name : c.after) Tap(name);
  GameObject& hand = Object("GuideHand");
  if (!c.after.empty()) {
    // At 60 frames a second this is 2.5 s, time for a misplaced hand to show up.
    Frames(150);
    EXPECT_FALSE(hand.ActiveSelf()) << "no hand over a tab the weapons are not on";
    Tap("WeaponTab");
  }
  ASSERT_GT(FramesUntil(300, [&] { return hand.ActiveSelf(); }), 0) << "the hand never showed";
  EXPECT_EQ(gm()._curTap, KIND_WEAPON);
  // Fatal on a mismatch, because the drag below indexes pieces 0 and 1.
  ASSERT_EQ(TierCount(KIND_WEAPON, 1), 2);
  EXPECT_EQ(gm().PutNum(KIND_WEAPON), 2);

  auto pieces = Pieces(KIND_WEAPON);
  Drag(pieces[1]->gameObject(), pieces[0]->gameObject().Position());
  Settle();
  EXPECT_EQ(TierCount(KIND_WEAPON, 2), 1);
  EXPECT_FALSE(guide().Running());
  EXPECT_FALSE(hand.ActiveSelf());
  EXPECT_TRUE(Object("Canvas/MakeBtn").GetComponent<Button>()->Interactable()) << "the guarded buttons are free";
}

// Case names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, GuideWhateverTappedFirst,
                         ::testing::Values(GuideCase{"straight", {}, {}},
                                           GuideCase{"shield_tab_first", {"ShieldTab"}, {}},
                                           GuideCase{"pet_tab_then_helm_tab", {"PetTab", "HelmTab"}, {}},
                                           GuideCase{"tab_switched_before_the_strike", {}, {"ShieldTab"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace anvil::test
