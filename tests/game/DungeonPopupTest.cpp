#include <gtest/gtest.h>

#include <string>

#include "PlaySceneFixture.h"
#include "board/EquipPet.h"
#include "board/MainPanels.h"
#include "combat/Generator.h"
#include "combat/StageManager.h"
#include "platform/Animator.h"
#include "platform/UiButton.h"

// The dungeon's enter and pass buttons live in its popup, each in the state that offers it: locked offers
// nothing, open offers the entry, closed offers a visit bought with diamonds.
namespace anvil::test {
namespace {

class DungeonPopup : public PlaySceneFixture {
 protected:
  StageManager& stages() { return Get<StageManager>("Main/StageManager"); }
  Generator& gen() { return Get<Generator>("Main/Generator"); }
  GameObject& Popup() { return Object("PopUpCanvas/PopUps/SpecialStagePopUp"); }
  // The popup's objects by name: the enter button, the paid entry, the time text.
  GameObject* Find(const std::string& name) { return scene().FindAnywhere(name); }
  // True when a player can press the button now.
  bool Pressable(const std::string& name) {
    GameObject* o = Find(name);
    return o && o->ActiveInHierarchy() && o->GetComponent<Button>()->Interactable();
  }
  void Press(const std::string& name) {
    ASSERT_TRUE(Pressable(name)) << name;
    ASSERT_TRUE(Find(name)->GetComponent<Button>()->Click());
    Frames(30);  // the button's press animation, then its event
  }
  void ClosePopup() {
    if (Popup().ActiveSelf()) Popup().GetComponent<Animator>()->SetTrigger("Close");
    Frames(30);
    gm().ClickBackBtn();
  }
  void OpenFromTheMap() {
    gm().ClickMainBtn(PANEL_MAP);
    Object("Canvas/Panels/MapPanel/DungeonBtn").GetComponent<Button>()->Click();
    Frames(20);
    ASSERT_TRUE(Popup().ActiveSelf());
  }
};

TEST_F(DungeonPopup, TheMapHoldsNoDungeonEntryOfItsOwn) {
  StartPastGuide();
  EXPECT_EQ(scene().Find("Canvas/Panels/MapPanel/DungeonStartBtn"), nullptr);
  EXPECT_EQ(scene().Find("Canvas/Panels/MapPanel/DungeonPassBtn"), nullptr);
}

TEST_F(DungeonPopup, EachStateOffersOnlyItsButton) {
  StartPastGuide();
  gm().SetDiamond(150.0);
  // Locked below the pet tier: nothing to press, nothing paid.
  OpenFromTheMap();
  EXPECT_FALSE(Pressable("DungeonEnterBtn"));
  EXPECT_FALSE(Pressable("DungeonPassBtn"));
  ClosePopup();
  Get<EquipPet>("Main/EquipPet")._maxMakeTearLevel = stages()._unlockPtLv;
  Frames(30);

  // Open: the free visit; no paid entry offered.
  OpenFromTheMap();
  EXPECT_FALSE(Pressable("DungeonPassBtn")) << "no diamonds asked while a free visit waits";
  Press("DungeonEnterBtn");
  EXPECT_TRUE(gen()._special);
  EXPECT_DOUBLE_EQ(gm().Diamond(), 150.0);
  EXPECT_FALSE(stages()._todaySpecial);

  // Left with no time: closed, with the time to the next free visit and the paid entry.
  stages()._specialRemainTime = 0.0f;
  stages()._clickChapNum = 1;
  stages().ClickStart();
  Frames(90);
  ClosePopup();
  OpenFromTheMap();
  EXPECT_FALSE(Pressable("DungeonEnterBtn"));
  GameObject* time = scene().Find("PopUpCanvas/PopUps/SpecialStagePopUp/Plate/SpecialBox2/Time");
  ASSERT_NE(time, nullptr);
  EXPECT_TRUE(time->ActiveInHierarchy());
  Press("DungeonPassBtn");
  EXPECT_TRUE(gen()._special);
  EXPECT_DOUBLE_EQ(gm().Diamond(), 50.0);
  EXPECT_FLOAT_EQ(stages()._specialRemainTime, stages()._specialTime);
}

}  // namespace
}  // namespace anvil::test
