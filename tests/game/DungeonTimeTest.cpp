#include <gtest/gtest.h>

#include "PlaySceneFixture.h"
#include "board/EquipPet.h"
#include "combat/Generator.h"
#include "combat/StageManager.h"

namespace anvil::test {
namespace {

class DungeonTime : public PlaySceneFixture {
 protected:
  StageManager& stages() { return Get<StageManager>("Main/StageManager"); }
  Generator& gen() { return Get<Generator>("Main/Generator"); }
};

// The time spent outside the dungeon drains its clock once, however often the dungeon button is pressed.
TEST_F(DungeonTime, EachSecondOutsideIsCountedOnce) {
  StartPastGuide();
  StageManager& s = stages();
  Get<EquipPet>("Main/EquipPet")._maxMakeTearLevel = s._unlockPtLv;
  s.ClickStartDungen();
  Frames(60);
  s._specialRemainTime = 200.0f;
  s._clickChapNum = 1;
  s.ClickStart();  // leaves with 200 s left
  ASSERT_FALSE(gen()._special);
  Frames(50 * 60);
  s.ClickDungenBtn();
  EXPECT_NEAR(s._specialRemainTime, 150.0f, 0.1f);
  s.ClickDungenBtn();
  EXPECT_NEAR(s._specialRemainTime, 150.0f, 0.1f) << "a second press takes nothing more";
  Frames(30 * 60);
  s.ClickDungenBtn();
  EXPECT_NEAR(s._specialRemainTime, 120.0f, 0.1f) << "only the 30 s since the last press";
}

}  // namespace
}  // namespace anvil::test
