#include <gtest/gtest.h>

#include <string>

#include "PlaySceneFixture.h"
#include "combat/Generator.h"
#include "combat/MonsterDamage.h"
#include "combat/StageManager.h"
#include "platform/UiButton.h"

// A won boss fight advances the stage exactly once, whatever interrupts the clip that shows it, and the kill
// count kept per chapter follows the stage.
namespace anvil::test {
namespace {

enum class Interrupt { None, ChapterJump, DungeonEntry, Quit, KillAfterPause };

struct WinCase {
  const char* name;
  Interrupt interrupt;
};

class StageWin : public PlaySceneFixture, public ::testing::WithParamInterface<WinCase> {
 protected:
  Generator& gen() { return Get<Generator>("Main/Generator"); }
  StageManager& stages() { return Get<StageManager>("Main/StageManager"); }
  MonsterDamage* Monster() {
    GameObject* m = gen().CurrentMonster();
    return m ? m->GetComponent<MonsterDamage>() : nullptr;
  }
  // Stage 5 of chapter 1 with its boss on the strip, and a warrior who kills it at the first blow.
  void UntilTheBossDies() {
    gen().SetPosition(1, 5, 9);
    player()._totalDamage = player()._criTotalDamage = 1e9;
    ASSERT_GT(FramesUntil(3600, [&] { return Monster() && Monster()->IsBoss(); }), 0);
    ASSERT_GT(FramesUntil(3600, [&] { return !Monster() || !Monster()->IsBoss(); }), 0);
  }
  void StartAgain(bool quit) {
    if (quit) {
      engine().Quit();
    } else {
      engine().SetPaused(true);
      Frames(1);
    }
    session_.reset();
    StartPlay();
  }
};

TEST_P(StageWin, TheBossWinCountsOnce) {
  const WinCase& c = GetParam();
  StartPastGuide();
  UntilTheBossDies();
  Frames(5);  // the success clip plays: its middle is still ahead
  switch (c.interrupt) {
    case Interrupt::None: break;
    case Interrupt::ChapterJump:
      gen()._chapterMaxStage[1] = 3;
      stages()._clickChapNum = 2;
      stages().ClickStart();
      break;
    case Interrupt::DungeonEntry: stages().ClickStartDungen(); break;
    case Interrupt::Quit: StartAgain(true); break;
    case Interrupt::KillAfterPause: StartAgain(false); break;
  }
  Frames(180);
  EXPECT_EQ(gen()._chapterMaxStage[0], 6) << "the best stage of chapter 1 rose once";
  if (c.interrupt != Interrupt::ChapterJump) {
    EXPECT_EQ(gen()._curStage, 6);
  }
  EXPECT_EQ(gen()._chapterMonCount[0], 0) << "chapter 1 starts its next stage from the first monster";
}

TEST_F(StageWin, ABossKillOffersItsRewardWhichTheTakeButtonPays) {
  StartPastGuide({}, {{"FK", true}});
  GameObject& pop = Object("PopUpCanvas/PopUps/BossRewardPop");
  ASSERT_FALSE(pop.ActiveSelf());
  UntilTheBossDies();
  ASSERT_TRUE(pop.ActiveSelf()) << "the boss kill opened the reward popup";
  const double before = gm().Diamond();
  ASSERT_TRUE(Get<Button>("PopUpCanvas/PopUps/BossRewardPop/Plate/BossTakeBtn").Click());
  Frames(120);
  EXPECT_DOUBLE_EQ(gm().Diamond(), before + 10.0);
  EXPECT_FALSE(pop.ActiveInHierarchy()) << "taking the reward closes the popup";
}

INSTANTIATE_TEST_SUITE_P(Table, StageWin,
                         ::testing::Values(WinCase{"clip_plays_out", Interrupt::None},
                                           WinCase{"chapter_jump_in_the_clip", Interrupt::ChapterJump},
                                           WinCase{"dungeon_entry_in_the_clip", Interrupt::DungeonEntry},
                                           WinCase{"quit_in_the_clip", Interrupt::Quit},
                                           WinCase{"killed_after_a_pause_in_the_clip", Interrupt::KillAfterPause}),
                         [](const auto& info) { return std::string(info.param.name); });

// Back in a chapter after a won boss and a trip elsewhere, the fight goes on from the first monster of the
// new stage: neither the boss at once nor a count that stayed on the disk.
TEST_F(StageWin, AChapterComesBackAtItsFirstMonsterAfterAWin) {
  StartPastGuide();
  UntilTheBossDies();
  Frames(180);
  ASSERT_EQ(gen()._curStage, 6);
  gen()._chapterMaxStage[1] = 1;
  stages()._clickChapNum = 2;
  stages().ClickStart();
  Frames(180);
  stages()._clickChapNum = 1;
  stages().ClickStart();
  EXPECT_EQ(gen()._curMonKillCount, 0);
  StartAgain(true);
  EXPECT_FALSE(OnDisk().Exists("CMC0")) << "a count back to 0 leaves no older one on the disk";
  EXPECT_EQ(gen()._chapterMonCount[0], 0);
}

}  // namespace
}  // namespace anvil::test
