#include <gtest/gtest.h>

#include <string>

#include "PlaySceneFixture.h"
#include "board/MainPanels.h"
#include "combat/Generator.h"
#include "combat/PlayerState.h"
#include "combat/StageManager.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "ui/BtnAni.h"
#include "ui/PopUpManager.h"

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


// The chapter popup weighs the first monster a start meets (at the chapter's best stage, or stage 1)
// against the warrior's hit, and reads red when that monster takes more than ten hits.
TEST_F(MapPanel, AChapterPopupSaysTheRecommendedPowerAgainstTheWarriorsHit) {
  StartPastGuide();
  for (int k = 2; k <= 3; ++k) {
    stages()._unlockWpLv[static_cast<size_t>(k - 1)] = 1;
    stages()._unlockWarriorLv[static_cast<size_t>(k - 1)] = 0;
  }
  struct Case {
    int chapter;
    int best;
    double hit;
    const char* line;
    bool red;
  };
  const std::vector<Case> cases = {
      {2, 0, 196.0, "Recommended power 1.76 B — yours 196", true},
      {1, 5, 150.0, "Recommended power 1.50 A — yours 150", false},  // ten hits: not yet far below
      {1, 5, 149.0, "Recommended power 1.50 A — yours 149", true},
      {3, 2, 2.0e9, "Recommended power 17.60 C — yours 2.00 C", false},
  };
  PopUpManager& p = popups();
  Text& line = Get<Text>("PopUpCanvas/PopUps/StagePopUp/Plate/UnLocked/Recommended");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    gen()._chapterMaxStage[static_cast<size_t>(c.chapter - 1)] = c.best;
    gen()._playerState->_totalDamage = c.hit;
    OpenMap();
    Tap(Chapter(c.chapter));
    EXPECT_EQ(line.GetText(), c.line);
    EXPECT_EQ(line.GetColor().r > 0.5f && line.GetColor().g < 0.3f, c.red);
    p._stagePopUp->SetActive(false);
  }
}

// Over the stage label the chapter is named as the map names it, after a load and after a chapter start.
TEST_F(MapPanel, TheStageLabelNamesTheChapter) {
  StartPastGuide({}, {{"CurCp", 6}, {"CurSg", 3}, {"CMS5", 3}});
  Frames(120);
  Text& chapter = Get<Text>("Canvas/ChapterText");
  EXPECT_EQ(chapter.GetText(), "6. " + stages()._chapterNameText[5]);
  EXPECT_EQ(stages()._chapterNameText[5], "Volcano Rim");
  EXPECT_EQ(Get<Text>("Canvas/StageText").GetText().substr(0, 2), "3-");
  stages()._unlockWpLv[1] = 1;
  stages()._unlockWarriorLv[1] = 0;
  OpenMap();
  Tap(Chapter(2));
  stages().ClickStart();
  Frames(120);
  EXPECT_EQ(gen()._curChapter, 2);
  EXPECT_EQ(chapter.GetText(), "2. Dark Forest");
}


// Starting a chapter or entering the dungeon puts the map away, so the fight just started is in sight.
TEST_F(MapPanel, StartingAChapterOrTheDungeonClosesTheMap) {
  StartPastGuide();
  stages()._unlockWpLv[1] = 1;
  stages()._unlockWarriorLv[1] = 0;
  GameObject& map = Object("Canvas/Panels/MapPanel");
  for (int event : {9, 16}) {
    SCOPED_TRACE(event);
    OpenMap();
    ASSERT_TRUE(map.ActiveSelf());
    if (event == 9) Tap(Chapter(2));
    Get<BtnAni>("Main/BtnAni").Dispatch(event);
    Frames(2);
    EXPECT_FALSE(map.ActiveSelf());
  }
  EXPECT_EQ(gen()._curChapter, 2);
  EXPECT_TRUE(gen()._special);
}

}  // namespace
}  // namespace anvil::test
