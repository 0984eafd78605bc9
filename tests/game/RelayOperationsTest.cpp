/*
 * Checks the relay through which animation clips call game operations by name. The first tests
 * merge two weapons so that the new-equipment popup opens, then follow the pending change until
 * the warrior wears it, whether the popup runs its course or is closed early. The last one builds
 * a small animator by hand and sends operation names straight to a relay.
 */
#include <gtest/gtest.h>

#include <string>

#include "BoardHelpers.h"
#include "combat/AniEvent.h"
#include "platform/Animator.h"
#include "platform/SpriteRenderer.h"
#include "platform/UiButton.h"
#include "ui/IntroManager.h"

namespace anvil::test {
namespace {

class RelayOperations : public BoardFixture {
 protected:
  AniEvent& popupRelay() { return Get<AniEvent>("PopUpCanvas/PopUps/EquipPopUp"); }
  // The sprite is looked up by the current warrior on each call, so it follows a change of
  // warrior.
  SpriteRenderer& worn() { return *equip(KIND_WEAPON)._objectSprite[static_cast<size_t>(player()._warriorId)]; }
  // A merge of two tier-3 weapons into the first tier-4 one: the new-equipment popup opens.
  void ReachTierFour() {
    StartPastGuide({{KIND_WEAPON, 3}});
    // The three rates are zeroed before the merge so that they cannot sway it: the tests need
    // exactly one step, from tier 3 to tier 4.
    equip(KIND_WEAPON)._makeSaveRate = 0;
    equip(KIND_WEAPON)._combineStarRate = 0;
    gm()._makeFastRateUp = 0;
    MouseEventEquip* a = Spawn(KIND_WEAPON, 3, {-2.0f, -1.0f});
    MouseEventEquip* b = Spawn(KIND_WEAPON, 3, {2.0f, -1.0f});
    Drag(a->gameObject(), b->gameObject().Position());
    Settle();
    // An ASSERT in a helper leaves only the helper. The calling test goes on, so its own checks
    // may fail too.
    ASSERT_TRUE(Object("PopUpCanvas/PopUps/EquipPopUp").ActiveSelf());
  }
  std::string Best() { return EquipWeapon::WornSprite(equip(KIND_WEAPON).TierPrefab(4)->name); }
};

// The new-equipment popup remembers the change; its middle dresses the warrior and closes it.
TEST_F(RelayOperations, ThePopupsMiddleDressesTheWarriorAndClosesIt) {
  ReachTierFour();
  EXPECT_TRUE(popupRelay().EquipPending());
  EXPECT_NE(worn().Sprite(), Best()) << "not before the middle";
  GameObject& popup = Object("PopUpCanvas/PopUps/EquipPopUp");
  // The popup gets up to ten seconds to play through. The sprite is then waited for separately,
  // because it may change some frames after the popup has gone.
  ASSERT_GT(FramesUntil(600, [&] { return !popup.ActiveSelf(); }), 0) << "the popup closed itself";
  EXPECT_FALSE(popupRelay().EquipPending());
  EXPECT_GT(FramesUntil(120, [&] { return worn().Sprite() == Best(); }), 0);
}

// Closed early, by its button or the back key, the popup still dresses the warrior.
TEST_F(RelayOperations, ClosingThePopupEarlyStillDressesTheWarrior) {
  for (const bool byButton : {true, false}) {
    SCOPED_TRACE(byButton ? "button" : "back key");
    // Each way of closing needs its own new game, since the popup opens for the first tier-4
    // weapon and the first round has already made one.
    FreshGame(byButton ? "button" : "back");
    ReachTierFour();
    if (byButton) {
      ASSERT_TRUE(Object("PopUpCanvas/PopUps/EquipPopUp/EquipPopUpBtn").GetComponent<Button>()->Click());
    } else {
      engine().Touch().Back();
    }
    Frames(2);
    EXPECT_FALSE(popupRelay().EquipPending());
    EXPECT_GT(FramesUntil(120, [&] { return worn().Sprite() == Best(); }), 0);
  }
}

// The relay's small operations, each called by a clip by name.
TEST_F(RelayOperations, TheClipOperationsDoWhatTheirNamesSay) {
  StartPastGuide();
  GameObject& holder = scene().CreateObject("RelayHolder");
  auto controller = std::make_shared<AnimatorController>();
  AnimationClip idle;
  idle.name = "Idle";
  idle.length = 1.0f;
  idle.loop = true;
  AnimationClip close;
  close.name = "Close";
  close.length = 0.5f;
  controller->states = {{"Idle", idle, 1.0f}, {"Close", close, 1.0f}};
  controller->defaultState = "Idle";
  controller->parameters = {"Walk"};
  // Close can be reached from any state by its trigger. Walk has no transition, so setting it does
  // not move the animator.
  controller->transitions = {AnimatorTransition::OnTrigger(std::string(kAnyState), "Close", "Close")};
  auto& animator = holder.AddComponent<Animator>(AnimatorControllerRef(controller));
  auto& relay = holder.AddComponent<AniEvent>();
  GameObject& next = holder.CreateChild("Next");
  next.SetActive(false);
  relay._nextBtn = &next;
  Frames(1);

  // The text in brackets is the operation's argument, here the name of the animator parameter to
  // set.
  relay.OnAnimationEvent("AniStart(Walk)");
  EXPECT_TRUE(animator.GetBool("Walk"));
  relay.OnAnimationEvent("ShowClickNextBtn");
  EXPECT_TRUE(next.ActiveSelf());
  // The intro's start button, with an intro manager that never runs (its object stays inactive).
  GameObject& introHolder = scene().CreateObject("IntroHolder");
  introHolder.SetActive(false);
  auto& intro = introHolder.AddComponent<IntroManager>();
  GameObject& start = scene().CreateObject("StartBtn");
  start.SetActive(false);
  intro._startBtn = &start;
  relay._introManager = &intro;
  relay.OnAnimationEvent("AniSuccess");
  EXPECT_TRUE(start.ActiveSelf());
  // The first call sets the trigger and the frame lets the animator enter Close. A trigger set
  // again in that state would stay armed for the any-state transition.
  relay.OnAnimationEvent("CheckArtifactBtn");
  Frames(1);
  EXPECT_TRUE(animator.IsInState("Close"));
  relay.OnAnimationEvent("CheckArtifactBtn");
  EXPECT_FALSE(animator.IsTriggerSet("Close")) << "no second close while closing";
}

}  // namespace
}  // namespace anvil::test
