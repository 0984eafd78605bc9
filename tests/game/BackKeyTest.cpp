/*
 * Presses the back key in the play scene and checks what one press closes: an open panel or sub
 * panel, the first open popup, or, with nothing open, it brings up the question whether to leave.
 * SetUp empties the popup queue, so requests from the start of the game don't count.
 */
#include <gtest/gtest.h>

#include "PlaySceneFixture.h"
#include "platform/Animator.h"
#include "platform/UiButton.h"

namespace anvil::test {
namespace {

class BackKey : public PlaySceneFixture {
 protected:
  void SetUp() override {
    PlaySceneFixture::SetUp();
    StartPastGuide();
    (void)popups().TakeRequests();
  }
  // The frame after the key lets the game handle it before the test looks at the result.
  void PressBack() {
    engine().Touch().Back();
    Frames(1);
  }
  GameObject& Popup(const char* name) { return *scene().FindAnywhere(name); }
};

TEST_F(BackKey, ClosesAnOpenPanelFirst) {
  gm().ClickMainBtn(4);
  ASSERT_TRUE(gm()._panel[4]->ActiveSelf());
  PressBack();
  EXPECT_FALSE(gm()._panel[4]->ActiveSelf());
  EXPECT_TRUE(gm()._upBtnPanel->ActiveSelf());
  for (const auto& r : popups().TakeRequests()) EXPECT_NE(r.name, "ExitPopUp");
}

TEST_F(BackKey, ClosesOnlyTheFirstOpenPopupInPriorityOrder) {
  popups().FirstRewardPopUp();
  // The failure popup is opened last, yet it closes second: the order is a fixed priority, not the
  // latest first.
  popups().FailPopUp(1);
  Frames(30);
  PressBack();
  Frames(30);  // the close animation hides it
  EXPECT_FALSE(Popup("FirstRewardPopUp").ActiveSelf());
  EXPECT_TRUE(Popup("FailPopUp").ActiveSelf());
  PressBack();
  Frames(30);
  EXPECT_FALSE(Popup("FailPopUp").ActiveSelf());
}

TEST_F(BackKey, AsksToLeaveWhenNothingIsOpenAndQuitEndsTheGame) {
  PressBack();
  Frames(30);
  GameObject& exit = Popup("ExitPopUp");
  ASSERT_TRUE(exit.ActiveSelf());
  // Back again closes the question instead of asking twice.
  PressBack();
  Frames(30);
  EXPECT_FALSE(exit.ActiveSelf());
  PressBack();
  Frames(30);
  ASSERT_TRUE(exit.ActiveSelf());
  // Showing the question must not end the game by itself; only the click on its quit button does.
  EXPECT_FALSE(engine().ExitRequested());
  ASSERT_TRUE(scene().FindAnywhere("ExitQuitBtn")->GetComponent<Button>()->Click());
  EXPECT_TRUE(engine().ExitRequested());
}

TEST_F(BackKey, RestoresTheOptionScreenFromASubPanel) {
  gm().ClickMainBtn(8);
  GameObject* sub0 = scene().FindAnywhere("OptionSub0");
  GameObject* sub2 = scene().FindAnywhere("OptionSub2");
  sub0->SetActive(true);
  sub2->SetActive(false);
  PressBack();
  EXPECT_FALSE(sub0->ActiveSelf());
  EXPECT_TRUE(sub2->ActiveSelf());
  EXPECT_TRUE(gm()._panel[8]->ActiveSelf());  // the panel itself stays until the next press
  PressBack();
  EXPECT_FALSE(gm()._panel[8]->ActiveSelf());
}

}  // namespace
}  // namespace anvil::test
