/*
 * These tests drive ScriptedAdNetwork and DesktopAdNetwork one engine frame at a time and check
 * what they report. Calls such as RequestInterstitial or ShowVideo return at once, and their
 * results arrive as events during a later Step, where a Listener turns them into short strings.
 * Most tests compare that list, so both the wording and the order of events matter. Interstitials
 * need Configure first, while videos need InitialiseVideo with a valid key and then a finished
 * LoadVideo.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestScene.h"
#include "platform/AdNetwork.h"
#include "platform/Engine.h"
#include "platform/RecentNames.h"

namespace anvil {
namespace {

using test::kStep;
constexpr const char* kApp = "app-test";
// The expected event strings below spell out the zone and unit names, as in "loaded zone-test", so
// a change here must be made there too.
constexpr const char* kZone = "zone-test";
constexpr const char* kUnit = "unit-test";
constexpr const char* kKey = "0123456789abcdef0123456789ABCDEF";

// Notes every event of an ad network with the frame it arrived on.
struct Listener : EventOwner {
  // The handlers capture this and the engine by reference, so a Listener must stay at its address
  // while the network can raise events. The tests declare it after the network, which means it is
  // destroyed first.
  explicit Listener(IAdNetwork& network, Engine& engine) {
    network.ConfigurationCompleted.Add(this, [this, &engine] { Note("configured", engine); });
    network.InterstitialLoaded.Add(this, [this, &engine](const InterstitialAd& ad) {
      loaded.push_back(ad);
      Note("loaded " + ad.zoneId, engine);
    });
    network.InterstitialExpiring.Add(this, [this, &engine](uint64_t id) { Note("expiring " + std::to_string(id), engine); });
    network.InterstitialOpened.Add(this, [this, &engine](uint64_t id) { Note("opened " + std::to_string(id), engine); });
    network.InterstitialClosed.Add(this, [this, &engine](uint64_t id, bool done) {
      Note("closed " + std::to_string(id) + (done ? " completed" : " cut"), engine);
    });
    network.VideoClosed.Add(this, [this, &engine](const std::string& unit, bool converted) {
      Note("video " + unit + (converted ? " converted" : " not converted"), engine);
    });
    network.VideoFailedToShow.Add(this, [this, &engine](const std::string& unit) { Note("failed " + unit, engine); });
  }
  // Both lists grow together, so frames[i] is the frame on which events[i] arrived.
  void Note(const std::string& what, Engine& engine) {
    events.push_back(what);
    frames.push_back(engine.FrameCount());
  }
  std::vector<std::string> events;
  std::vector<uint64_t> frames;
  // Whole adverts are kept because their ids are needed later for Expired and ShowInterstitial.
  std::vector<InterstitialAd> loaded;
};

class AdNetworkTest : public ::testing::Test {
 protected:
  // As a fixture member, the engine outlives the networks and listeners that the test bodies build
  // on it.
  Engine engine{7};
  void Step(int frames = 1) { engine.RunFrames(frames, kStep); }
};

TEST_F(AdNetworkTest, VideoKeysAreThirtyTwoHexDigits) {
  struct Case {
    const char* key;
    bool valid;
  };
  // The rejected keys have 31 digits, 33 digits, 32 characters ending in a "g", and no characters.
  // kKey mixes upper and lower case, so both must pass.
  for (const Case& c : {Case{kKey, true}, Case{"0123456789abcdef0123456789abcde", false},
                        Case{"0123456789abcdef0123456789abcdef0", false}, Case{"0123456789abcdef0123456789abcdeg", false},
                        Case{"", false}}) {
    EXPECT_EQ(IsVideoSdkKey(c.key), c.valid) << c.key;
  }
}

TEST_F(AdNetworkTest, InterstitialLoadsOpensAndClosesOnLaterFrames) {
  ScriptedAdNetwork network(engine, ScriptedAdNetwork::Mode::Watch);
  Listener listener(network, engine);
  network.Configure(kApp, {kZone});
  EXPECT_TRUE(listener.events.empty()) << "nothing arrives inside the call";
  Step();
  ASSERT_EQ(listener.events, std::vector<std::string>{"configured"});
  network.RequestInterstitial(kZone);
  Step();
  ASSERT_EQ(listener.loaded.size(), 1u);
  const uint64_t id = listener.loaded[0].id;
  EXPECT_FALSE(network.Expired(id));
  EXPECT_TRUE(network.ShowInterstitial(id));
  EXPECT_TRUE(network.Expired(id)) << "a shown advert is used up";
  EXPECT_FALSE(network.ShowInterstitial(id));
  Step();
  // One Step after the show delivers both the opening and the closing, in that order.
  EXPECT_EQ(listener.events, (std::vector<std::string>{"configured", "loaded zone-test", "opened 1", "closed 1 completed"}));
}

TEST_F(AdNetworkTest, UnconfiguredZonesAndEmptyNetworksLoadNothing) {
  ScriptedAdNetwork network(engine, ScriptedAdNetwork::Mode::Watch);
  Listener listener(network, engine);
  // Early requests are dropped rather than queued: the valid Configure further down brings no
  // "loaded" event for them.
  network.RequestInterstitial(kZone);  // before Configure
  network.Configure("", {kZone});      // no application id
  network.RequestInterstitial(kZone);
  Step(2);
  EXPECT_TRUE(listener.events.empty());
  network.Configure(kApp, {kZone});
  network.RequestInterstitial("other-zone");
  network.SetMode(ScriptedAdNetwork::Mode::Empty);
  network.RequestInterstitial(kZone);
  Step(2);
  EXPECT_EQ(listener.events, std::vector<std::string>{"configured"});
}

TEST_F(AdNetworkTest, LoadedInterstitialExpiresAfterItsLifetime) {
  ScriptedAdNetwork network(engine, ScriptedAdNetwork::Mode::Watch, 1.0f);
  Listener listener(network, engine);
  network.Configure(kApp, {kZone});
  // The request follows Configure within the same frame, so a zone must be usable before
  // "configured" has been delivered.
  network.RequestInterstitial(kZone);
  Step();
  ASSERT_EQ(listener.loaded.size(), 1u);
  const uint64_t id = listener.loaded[0].id;
  // The lifetime is bracketed, not hit exactly: the advert is still good 58 frames after the
  // loading Step and expired after 61.
  Step(58);
  EXPECT_FALSE(network.Expired(id));
  Step(3);
  EXPECT_TRUE(network.Expired(id));
  EXPECT_FALSE(network.ShowInterstitial(id));
  Step();
  EXPECT_EQ(listener.events.back(), "expiring " + std::to_string(id));
}

// A long session loads and lets expire one interstitial after another: each is announced once and then
// forgotten, so what the network walks every frame, and its log, stay small.
TEST_F(AdNetworkTest, ExpiredInterstitialsAreForgottenAndTheLogStaysBounded) {
  ScriptedAdNetwork network(engine, ScriptedAdNetwork::Mode::Watch, 0.1f);
  Listener listener(network, engine);
  network.Configure(kApp, {kZone});
  constexpr int kRounds = 2000;
  for (int i = 0; i < kRounds; ++i) {
    network.RequestInterstitial(kZone);
    // Eight frames are enough for an advert to load and outlive its 0.1 lifetime, so each round
    // starts after the previous advert is gone.
    Step(8);
  }
  Step(8);
  EXPECT_EQ(listener.loaded.size(), static_cast<size_t>(kRounds));
  int expiring = 0;
  for (const std::string& e : listener.events) expiring += e.rfind("expiring ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(expiring, kRounds) << "each announced once";
  EXPECT_EQ(network.LoadedInterstitials(), 0u);
  // Even a refused show is logged, which is why the last log entry checked below is
  // "showInterstitial".
  EXPECT_FALSE(network.ShowInterstitial(listener.loaded.back().id));
  const auto& log = network.KeptLog();
  // The range lets the log grow to twice KEPT_LOG_ENTRIES before older lines are cut.
  EXPECT_LE(log.size(), 2 * KEPT_LOG_ENTRIES);
  EXPECT_GE(log.size(), KEPT_LOG_ENTRIES);
  EXPECT_EQ(log.back().what, "showInterstitial") << "the newest lines are the ones kept";
}

TEST_F(AdNetworkTest, VideoNeedsKeyAndLoadAndClosesWithItsOutcome) {
  ScriptedAdNetwork network(engine, ScriptedAdNetwork::Mode::Watch);
  Listener listener(network, engine);
  EXPECT_FALSE(network.InitialiseVideo(kApp, "not-a-key"));
  network.LoadVideo(kUnit);
  Step();
  EXPECT_FALSE(network.VideoReady(kUnit));
  // A show without a loaded video reports its failure through an event on the next frame.
  network.ShowVideo(kUnit, "1", "1");
  Step();
  EXPECT_EQ(listener.events, std::vector<std::string>{"failed unit-test"});

  ASSERT_TRUE(network.InitialiseVideo(kApp, kKey));
  network.LoadVideo(kUnit);
  EXPECT_FALSE(network.VideoReady(kUnit)) << "loading takes a frame";
  Step();
  ASSERT_TRUE(network.VideoReady(kUnit));
  // The queued outcome covers one show only; the next video, with nothing queued, converts.
  network.QueueOutcome(false);
  network.ShowVideo(kUnit, "1", "1");
  EXPECT_FALSE(network.VideoReady(kUnit));
  Step();
  EXPECT_EQ(listener.events.back(), "video unit-test not converted");
  network.LoadVideo(kUnit);
  Step();
  network.ShowVideo(kUnit, "1", "1");
  Step();
  EXPECT_EQ(listener.events.back(), "video unit-test converted");
  for (const AdNetworkLogEntry& entry : network.KeptLog()) {
    EXPECT_EQ(entry.detail.find(kKey), std::string::npos) << "the key is never kept in the log";
  }
}

TEST_F(AdNetworkTest, DesktopAdvertPlaysForItsTimeOrClosesEarly) {
  DesktopAdNetwork network(engine, 1.0f);
  Listener listener(network, engine);
  ASSERT_TRUE(network.InitialiseVideo(kApp, kKey));
  network.LoadVideo(kUnit);
  Step();
  network.ShowVideo(kUnit, "1", "1");
  ASSERT_TRUE(network.Showing());
  EXPECT_TRUE(network.Showing()->video);
  Step(30);
  EXPECT_TRUE(network.Showing()) << "still playing after half its time";
  // The second show fails without disturbing the first. Its "failed" event therefore comes before
  // "converted", which arrives once 30 + 40 frames have passed the play time.
  network.ShowVideo(kUnit, "1", "1");  // a second one while one plays
  Step(40);
  EXPECT_FALSE(network.Showing());
  EXPECT_EQ(listener.events, (std::vector<std::string>{"failed unit-test", "video unit-test converted"}));

  network.Configure(kApp, {kZone});
  network.RequestInterstitial(kZone);
  Step(2);
  ASSERT_FALSE(listener.loaded.empty());
  ASSERT_TRUE(network.ShowInterstitial(listener.loaded.back().id));
  // Close succeeds only while an advert is showing, and ending it early makes the next frame
  // report "cut" instead of "completed".
  EXPECT_TRUE(network.Close());
  EXPECT_FALSE(network.Close());
  Step();
  EXPECT_EQ(listener.events.back(), "closed 1 cut");
}

}  // namespace
}  // namespace anvil
