/*
 * Checks which music track plays when a scene starts, when the music switch is flipped and when
 * the story is replayed. Playing reads the track from the engine's PlayedSounds service, where an
 * empty name means silence, while TrackRecorder takes the place of the audio device to show that
 * the changes reach it too. A stored OnOffBtn0 of true means music is off, and it has to be seeded
 * before the scene starts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FirstRunFixture.h"
#include "PlaySceneFixture.h"
#include "platform/Audio.h"
#include "ui/BtnAni.h"
#include "ui/OptionManager.h"
#include "ui/Story.h"

namespace anvil::test {
namespace {

// An audio device that keeps the music tracks it was asked for.
class TrackRecorder final : public IAudio {
 public:
  explicit TrackRecorder(std::vector<std::string>& tracks) : tracks_(tracks) {}
  void Play(const std::string&) override {}
  void PlayMusic(const std::string& track) override { tracks_.push_back(track); }

 private:
  std::vector<std::string>& tracks_;
};

std::string Playing(Engine& engine) { return engine.Service<PlayedSounds>()->Music(); }

class MainSceneMusic : public PlaySceneFixture {
 protected:
  OptionManager& options() { return Get<OptionManager>("Main/OptionManager"); }
  // session_ is a base class member and would be destroyed after this one; the order holds because
  // TearDown resets session_ first.
  std::vector<std::string> tracks_;  // outlives the session, whose end stops the music once more
};

TEST_F(MainSceneMusic, TheMusicSwitchStopsAndRestartsTheMusicOnTheAudioDevice) {
  SeedSave({{"PFir", true}});
  StartPlay();
  EXPECT_EQ(Playing(engine()), "main");
  // Set once "main" is already playing, so the recorder sees just the two flips: "" for off,
  // "main" for on.
  engine().SetService<IAudio>(std::make_unique<TrackRecorder>(tracks_));
  options().SetOnOff(0);
  EXPECT_EQ(Playing(engine()), "");
  options().SetOnOff(0);
  EXPECT_EQ(Playing(engine()), "main");
  EXPECT_EQ(tracks_, (std::vector<std::string>{"", "main"}));
  // The sound-effects switch leaves the music alone.
  options().SetOnOff(1);
  EXPECT_EQ(Playing(engine()), "main");
}

TEST_F(MainSceneMusic, MusicSwitchedOffInAnEarlierRunNeverStarts) {
  SeedSave({{"PFir", true}, {"OnOffBtn0", true}});
  StartPlay();
  Frames(3);
  EXPECT_EQ(Playing(engine()), "");
  EXPECT_TRUE(options()._xBtnOn[0]);
  EXPECT_TRUE(options()._xBtn[0]->ActiveSelf());
}

TEST_F(MainSceneMusic, TheStoryReplayedFromTheOptionsPlaysItsOwnMusicOnlyWhenMusicIsOn) {
  SeedSave({{"PFir", true}});
  StartPlay();
  BtnAni& dispatcher = Get<BtnAni>("Main/BtnAni");
  dispatcher.Dispatch(52);
  Frames(1);
  EXPECT_EQ(Playing(engine()), "story");
  Story& story = *dispatcher._story;
  // The fourth click ends the story, which closes the cut scene and gives the music back to
  // "main".
  for (int i = 0; i < 4; ++i) story.ClickNextBtn();
  EXPECT_FALSE(story._cutScene->ActiveSelf());
  EXPECT_EQ(Playing(engine()), "main");
  // With music off, neither the start of the story nor its end may bring a track back.
  options().SetOnOff(0);
  dispatcher.Dispatch(52);
  Frames(1);
  EXPECT_EQ(Playing(engine()), "");
  for (int i = 0; i < 4; ++i) story.ClickNextBtn();
  EXPECT_EQ(Playing(engine()), "");
}

class FirstRunMusic : public FirstRunFixture {};

TEST_F(FirstRunMusic, EachFirstRunSceneHasMusicUnlessItWasSwitchedOff) {
  struct Case {
    const char* scene;
    bool switchedOff;
    const char* track;
  };
  for (const Case& c : std::vector<Case>{{"Intro", false, "main"},
                                         {"Intro", true, ""},
                                         {"Story", false, "story"},
                                         {"Select", false, "main"},
                                         {"Tutorial", true, ""}}) {
    // The framework has already called SetUp once and calls TearDown again after the loop, so both
    // must bear repeating. The restart keeps the switch stored for the second Intro case from
    // silencing Story.
    SetUp();
    if (c.switchedOff) SeedSave({{"OnOffBtn0", true}});
    Start(c.scene);
    EXPECT_EQ(Playing(engine()), c.track) << c.scene << (c.switchedOff ? " switched off" : "");
    TearDown();
  }
}

}  // namespace
}  // namespace anvil::test
