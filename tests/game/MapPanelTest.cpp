/*
 * Opens the map panel in the real main scene and checks what its chapter buttons and the stage
 * popup show against the state of StageManager and Generator. The tests change that state directly
 * or tap a button, run a frame so that the panel can follow, then read scene objects by path.
 * Buttons count from 1 and the unlock arrays from 0, so chapter k is entry k - 1.
 */
#include <gtest/gtest.h>

#include <string>

#include "PlaySceneFixture.h"
#include "board/MainPanels.h"
#include "combat/Generator.h"
#include "combat/StageManager.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"

namespace anvil::test {
namespace {

class MapPanel : public PlaySceneFixture {
 protected:
  StageManager& stages() { return Get<StageManager>("Main/StageManager"); }
  Generator& gen() { return Get<Generator>("Main/Generator"); }
  GameObject& Chapter(int k, const std::string& child = "") {
    const std::string path = "Canvas/Panels/MapPanel/Chapter" + std::to_string(k) + "Btn";
    return Object(child.empty() ? path : path + "/" + child);
  }
  // A failed ASSERT returns from Tap only and the test runs on, so a caller that depends on the
  // tap checks its effect as well.
  void Tap(GameObject& o) {
    ASSERT_TRUE(o.ActiveInHierarchy()) << o.Name();
    ASSERT_TRUE(o.GetComponent<Button>()->Click()) << o.Name();
    Frames(1);
  }
  void OpenMap() {
    gm().ClickMainBtn(PANEL_MAP);
    Frames(1);
  }
};

TEST_F(MapPanel, ChaptersShowTheirLocksAndTheOneBeingPlayed) {
  StartPastGuide();
  OpenMap();
  EXPECT_FALSE(Chapter(1, "Lock").ActiveSelf());
  EXPECT_TRUE(Chapter(1, "Current").ActiveSelf());
  for (int k = 2; k <= 8; ++k) {
    EXPECT_TRUE(Chapter(k, "Lock").ActiveSelf()) << k;
    EXPECT_FALSE(Chapter(k, "Current").ActiveSelf()) << k;
  }
  // The second chapter opens; choosing it and starting it moves the ring.
  stages()._unlockWpLv[1] = 1;
  // Weapon tier 1 and warrior level 0 are demands this game already meets, so the lock goes
  // without any play.
  stages()._unlockWarriorLv[1] = 0;
  Frames(1);
  EXPECT_FALSE(Chapter(2, "Lock").ActiveSelf());
  Tap(Chapter(2));
  GameObject& popup = Object("PopUpCanvas/PopUps/StagePopUp");
  ASSERT_TRUE(popup.ActiveSelf()) << "a chapter tap shows its popup";
  EXPECT_TRUE(Object("PopUpCanvas/PopUps/StagePopUp/Plate/UnLocked").ActiveSelf());
  stages().ClickStart();
  Frames(1);
  EXPECT_EQ(gen()._curChapter, 2);
  EXPECT_FALSE(Chapter(1, "Current").ActiveSelf());
  EXPECT_TRUE(Chapter(2, "Current").ActiveSelf());
  // In the dungeon no chapter is being played.
  gen()._special = true;
  // _curChapter is not touched here, so it is the dungeon flag that takes the ring off chapter 2.
  Frames(1);
  EXPECT_FALSE(Chapter(2, "Current").ActiveSelf());
  EXPECT_TRUE(Object("Canvas/Panels/MapPanel/DungeonBtn/Current").ActiveSelf());
}

TEST_F(MapPanel, ALockedChapterShowsWhatItAsksFor) {
  StartPastGuide();
  OpenMap();
  Tap(Chapter(3));
  const std::string plate = "PopUpCanvas/PopUps/StagePopUp/Plate/";
  ASSERT_TRUE(Object(plate + "Locked").ActiveSelf());
  EXPECT_FALSE(Object(plate + "UnLocked").ActiveSelf());
  // Read from the unlock table rather than written out, so other table values do not break the
  // test. A tier of 4 would call for three texts "4" and the sprite "shield_4".
  const int tier = stages()._unlockWpLv[2];
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Get<Text>(plate + "Locked/Tier" + std::to_string(i)).GetText(), std::to_string(tier)) << i;
  }
  EXPECT_EQ(Get<Text>(plate + "Locked/Level").GetText(), std::to_string(stages()._unlockWarriorLv[2]));
  EXPECT_EQ(Get<Image>(plate + "Locked/Piece1").Sprite(), "shield_" + std::to_string(tier));
  EXPECT_EQ(stages()._clickChapNum, 0) << "a locked chapter cannot be started";
}

}  // namespace
}  // namespace anvil::test
