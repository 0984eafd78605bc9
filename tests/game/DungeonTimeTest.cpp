#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

// A dungeon time that is not a number, endless or below 0 in the save comes back as a time the clock can
// count, and the next save writes that, never what came in.
TEST_F(DungeonTime, ADamagedSavedTimeIsBroughtBackToOneTheClockCounts) {
  struct Case {
    float saved;
    float loaded;  // -1: a visit's length
  };
  for (const Case& c : {Case{std::numeric_limits<float>::infinity(), -1.0f}, Case{std::nanf(""), -1.0f},
                        Case{-std::numeric_limits<float>::infinity(), -1.0f}, Case{-5.0f, 0.0f}, Case{90.0f, 90.0f}}) {
    SCOPED_TRACE(c.saved);
    FreshGame("dungeon-time");
    StartPastGuide({}, {{"SpEnT", FormatDateTimeText(kNow.Plus(-60.0))}, {"SpRT", c.saved},
                        {"ET", FormatDateTimeText(kNow.Plus(-30.0))}});
    StageManager& s = stages();
    const float expected = c.loaded < 0.0f ? s._specialTime : c.loaded;
    EXPECT_EQ(s._specialRemainTime, expected);
    engine().SetPaused(true);
    engine().SetPaused(false);
    Frames(1);
    const auto onDisk = OnDisk().GetFloat("SpRT");
    ASSERT_TRUE(onDisk);
    EXPECT_TRUE(std::isfinite(*onDisk));
    EXPECT_EQ(*onDisk, expected);
  }
}

}  // namespace
}  // namespace anvil::test
