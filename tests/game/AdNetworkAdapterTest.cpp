/*
 * Plays adverts through the ad manager of a running game and checks what the player gets from
 * them: coins, failure popups, the view count and the music. StartWith picks how the networks
 * answer, starts the shop, lets three frames pass and then plants a pending reward of 800 coins.
 * The paying tests note the coins, empty the popup queue through Failures, show an advert and step
 * some frames before they compare. Where the coins can't tell which advert ran, the network's log
 * does.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RewardsFixture.h"
#include "platform/NetworkReachability.h"
#include "rewards/AdNetworkManager.h"
#include "rewards/InterstitialManager.h"
#include "rewards/RewardedVideoManager.h"
#include "ui/ClickBtnCount.h"
#include "ui/OptionManager.h"

namespace anvil::test {
namespace {

class AdNetworkAdapters : public RewardsFixture {
 protected:
  AdNetworkManager& adapter() { return Get<AdNetworkManager>("Main/AdManager"); }
  InterstitialManager& interstitials() { return Get<InterstitialManager>("Main/InterstitialManager"); }
  // Starts the game with the ad networks answering as `mode` says, an advert coin reward pending.
  void StartWith(const std::string& mode) {
    // The mode has to be in place before the shop starts, because the networks configure and load
    // in the frames right after it.
    adNetwork_ = mode;
    StartShop("none");
    Frames(3);  // the networks configure and load
    ads()._curState = RewardState::AdCoin;
    ads()._curReward = 800.0;
  }
  // Takes the waiting popup requests out of the queue and keeps the numbers of the failure popups.
  // A call whose result is ignored therefore clears what came before.
  std::vector<int> Failures() {
    std::vector<int> out;
    for (const PopupRequest& r : popups().TakeRequests()) {
      if (r.name == "FailPopUp") out.push_back(r.number);
    }
    return out;
  }
};

TEST_F(AdNetworkAdapters, TheInterstitialPaysThePendingRewardOnlyOnceItPlayedToItsEnd) {
  struct Case {
    const char* mode;
    double paid;
    std::vector<int> failures;
  };
  for (const Case& c : {Case{"watch", 800.0, {}}, Case{"skip", 0.0, {FAIL_ADVERT}}, Case{"empty", 0.0, {FAIL_BACKEND}}}) {
    SCOPED_TRACE(c.mode);
    // Each mode gets its own game, since the view count is compared with 1 or 0 and must not carry
    // over from the mode before.
    FreshGame(c.mode);
    StartWith(c.mode);
    EXPECT_EQ(adapter().HasAd(), std::string(c.mode) != "empty");
    const double coin = gm().Coin();
    Failures();
    ads().ShowRewardedAd();
    EXPECT_EQ(gm().Coin(), coin) << "nothing is paid when the advert only starts";
    Frames(3);
    EXPECT_EQ(gm().Coin() - coin, c.paid);
    EXPECT_EQ(Failures(), c.failures);
    EXPECT_EQ(ads()._adViewCount, c.paid > 0.0 ? 1 : 0);
    // A new interstitial is asked for after each one, or after none was there.
    Frames(2);
    EXPECT_EQ(adapter().HasAd(), std::string(c.mode) != "empty");
  }
}

TEST_F(AdNetworkAdapters, WithoutNetworkTheAdvertFailsWithFailureOne) {
  StartWith("watch");
  // The network goes away after the adverts have loaded, so a missing advert can't be the cause of
  // the failure.
  engine().SetService<INetworkReachability>(std::make_unique<FixedReachability>(false));
  const double coin = gm().Coin();
  Failures();
  ads().ShowRewardedAd();
  Frames(3);
  EXPECT_EQ(Failures(), std::vector<int>{FAIL_NO_NETWORK});
  EXPECT_EQ(gm().Coin(), coin);
}

// The rewarded video pays once, though two adapters listen to the video network.
TEST_F(AdNetworkAdapters, TheRewardedVideoPaysOnceWhenConvertedAndFailsOtherwise) {
  for (bool converted : {true, false}) {
    SCOPED_TRACE(converted ? "converted" : "not converted");
    FreshGame(converted ? "video-c" : "video-n");
    StartWith("watch");
    // Without this check a video that isn't ready would fall back to the interstitial, which also
    // pays 800 in this mode, and the converted round would pass without a video.
    ASSERT_TRUE(network().VideoReady(adapter().UnitID));
    network().QueueOutcome(converted);
    const double coin = gm().Coin();
    Failures();
    adapter().ShowInterstitial(true);
    Frames(3);
    // If both listeners paid, the difference would be 1600 and the view count 2.
    EXPECT_EQ(gm().Coin() - coin, converted ? 800.0 : 0.0);
    EXPECT_EQ(Failures(), converted ? std::vector<int>{} : std::vector<int>{FAIL_ADVERT});
    EXPECT_EQ(ads()._adViewCount, converted ? 1 : 0);
  }
}

TEST_F(AdNetworkAdapters, AVideoThatIsNotReadyFallsBackToTheInterstitial) {
  StartWith("watch");
  adapter().UnitID = "unit-never-loaded";
  const double coin = gm().Coin();
  adapter().ShowNetworkRewardedAd();
  Frames(3);
  EXPECT_EQ(gm().Coin() - coin, 800.0);
  bool showedInterstitial = false;
  // The coins are the same for a video and for the interstitial, so only the log shows which one
  // was played.
  for (const AdNetworkLogEntry& e : network().KeptLog()) showedInterstitial |= e.what == "showInterstitial";
  EXPECT_TRUE(showedInterstitial);
}

TEST_F(AdNetworkAdapters, ThePlainInterstitialShowsWithoutPaying) {
  StartWith("watch");
  const double coin = gm().Coin();
  EXPECT_TRUE(interstitials().ShowInterstitialAd());
  EXPECT_FALSE(interstitials().ShowInterstitialAd()) << "used up until the next one loads";
  Frames(3);
  EXPECT_EQ(gm().Coin(), coin);
  EXPECT_EQ(ads()._curState, RewardState::AdCoin) << "the pending reward waits for its own advert";
  EXPECT_TRUE(interstitials().ShowInterstitialAd()) << "a new one was loaded after the close";
}

// The interstitial draw of the buttons shows the plain interstitial now and then, and never to a payer.
TEST_F(AdNetworkAdapters, TheButtonDrawShowsThePlainInterstitialButNeverToAPayer) {
  StartWith("watch");
  ClickBtnCount& draw = Get<ClickBtnCount>("Main/ClickBtnCount");
  draw._interstitialRate = 100;
  draw._adPopUpRate = 50;
  // The log also holds the shows of earlier rounds, so callers compare two counts instead of using
  // one alone.
  auto shown = [this] {
    int n = 0;
    for (const AdNetworkLogEntry& e : network().KeptLog()) n += e.what == "showInterstitial" ? 1 : 0;
    return n;
  };
  for (bool payer : {false, true}) {
    SCOPED_TRACE(payer ? "payer" : "not a payer");
    draw._pay = payer;
    const int before = shown();
    for (int press = 0; press < 20; ++press) {
      draw.ConutAdNum();
      // Three frames are enough for the advert to close and the next to load; otherwise a press
      // could find none ready and lower the count.
      Frames(3);
    }
    if (payer) {
      EXPECT_EQ(shown(), before);
    } else {
      // The draw is random, so the bounds are wide: 4 to 17 shows in 20 presses pass, while a draw
      // that hits nearly always or hardly ever fails.
      EXPECT_GT(shown() - before, 3);
      EXPECT_LT(shown() - before, 18);
    }
  }
  EXPECT_EQ(ads()._adViewCount, 0) << "the plain interstitial pays nothing";
}

TEST_F(AdNetworkAdapters, TheMusicIsOffWhileAnInterstitialPlaysUnlessThePlayerMutedIt) {
  adNetwork_ = "desktop";
  StartShop("none");
  Frames(3);
  OptionManager& options = Get<OptionManager>("Main/OptionManager");
  GameObject* music = options._music[0];
  ASSERT_NE(music, nullptr);
  ASSERT_TRUE(adapter().HasAd());
  adapter().ShowInterstitial(false);
  Frames(2);
  EXPECT_FALSE(music->ActiveSelf());
  ASSERT_GT(FramesUntil(60 * 10, [music] { return music->ActiveSelf(); }), 0) << "back on when it closes";
  // Switched off by the player: it stays off after the advert.
  options._xBtnOn[0] = true;
  music->SetActive(false);
  Frames(3);
  ASSERT_TRUE(adapter().HasAd());
  adapter().ShowInterstitial(false);
  // As many frames as the music was given to come back after the first advert, so silence here
  // comes from the player's switch and not from an advert still playing.
  Frames(60 * 10);
  EXPECT_FALSE(music->ActiveSelf());
}

}  // namespace
}  // namespace anvil::test
