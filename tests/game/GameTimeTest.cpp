// Seconds of game time turned into frames, as the driver's advance and the session count them.
#include <gtest/gtest.h>

#include "app/session/GameSession.h"

namespace anvil {
namespace {

TEST(GameTime, SecondsBecomeTheNearestWholeFrameAtEveryLength) {
  struct Case {
    double seconds;
    long long frames;
  };
  for (const Case& c : {Case{0.0, 0}, Case{0.3, 18}, Case{0.25, 15}, Case{0.01, 1}, Case{0.008, 0},
                        Case{320.0, 19200}, Case{86400.0, 5184000}, Case{185000.0, 11100000},
                        Case{604800.0, 36288000}}) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(GameSession::FramesIn(c.seconds), c.frames);
  }
}

}  // namespace
}  // namespace anvil
