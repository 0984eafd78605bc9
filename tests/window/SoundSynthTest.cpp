/*
 * Checks the synthesized sounds as plain sample arrays: effects by length and peak, alternative
 * names by equal samples, and the music loop by its length and its two ends.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/window/SoundSynth.h"

namespace anvil {
namespace {

TEST(SoundSynthTest, EveryEffectIsShortAudibleAndInRange) {
  for (const std::string& name : SoundSynth::EffectNames()) {
    const std::vector<float> s = SoundSynth::Effect(name);
    ASSERT_FALSE(s.empty()) << name;
    EXPECT_LT(s.size(), static_cast<size_t>(SoundSynth::kRate));  // under a second
    float peak = 0.0f;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.3f) << name;
    EXPECT_LE(peak, 1.0f) << name;
  }
}

TEST(SoundSynthTest, OtherSpellingsReachTheSameEffectAndUnknownNamesNone) {
  EXPECT_EQ(SoundSynth::Effect("levelUp"), SoundSynth::Effect("lvUp"));
  EXPECT_EQ(SoundSynth::Effect("button"), SoundSynth::Effect("btn"));
  EXPECT_EQ(SoundSynth::Effect("hit"), SoundSynth::Effect("beHit"));
  EXPECT_TRUE(SoundSynth::Effect("no such sound").empty());
}

TEST(SoundSynthTest, TheMusicLoopJoinsWithoutAClick) {
  const std::vector<float> music = SoundSynth::MusicLoop();
  ASSERT_GT(music.size(), static_cast<size_t>(SoundSynth::kRate) * 10);
  // On repeat the last sample is followed by the first; with both within 0.01 of zero, the jump
  // between them stays below 0.02.
  EXPECT_LT(std::fabs(music.front()), 0.01f);
  EXPECT_LT(std::fabs(music.back()), 0.01f);
}

}  // namespace
}  // namespace anvil
