#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RewardsFixture.h"
#include "platform/NetworkReachability.h"
#include "platform/UiButton.h"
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

// The interstitial draw rides on the bottom bar's panel buttons: a press now and then shows the ad
// network's interstitial, with its failures (no network 1, no advert 4, closed early 0), and never to a
// payer.
TEST_F(AdNetworkAdapters, TheBarButtonsDrawTheNetworksInterstitialButNeverForAPayer) {
  struct Case {
    const char* name;
    const char* mode;
    bool network;
    bool payer;
    int failure;  // -1: none
  };
  const std::vector<Case> cases = {
      {"watched", "watch", true, false, -1},       {"no advert", "empty", true, false, FAIL_BACKEND},
      {"closed early", "skip", true, false, FAIL_ADVERT}, {"no network", "watch", false, false, FAIL_NO_NETWORK},
      {"payer", "watch", true, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshGame(c.name);
    SeedSave({{"PFir", true}});  // past the first-play guide, which holds the bar's buttons
    StartWith(c.mode);
    if (!c.network) engine().SetService<INetworkReachability>(std::make_unique<FixedReachability>(false));
    ClickBtnCount& draw = Get<ClickBtnCount>("Main/ClickBtnCount");
    draw._interstitialRate = 100;
    draw._adPopUpRate = 50;
    draw._pay = c.payer;
    auto shown = [this] {
      int n = 0;
      for (const AdNetworkLogEntry& e : network().KeptLog()) n += e.what == "showInterstitial" ? 1 : 0;
      return n;
    };
    const int before = shown();
    Failures();
    std::vector<int> failures;
    for (int press = 0; press < 20; ++press) {
      ASSERT_TRUE(Get<Button>("Canvas/Hud/UpBtnPanel/ShopBtn").Click());
      gm().ClickBackBtn();  // the bar comes back
      Frames(3);
      for (int f : Failures()) failures.push_back(f);
    }
    // A draw without an advert to show fails at once; one that shows counts as shown (and fails if closed early).
    const bool shows = c.failure != FAIL_BACKEND && c.failure != FAIL_NO_NETWORK;
    const int draws = shows ? shown() - before : static_cast<int>(failures.size());
    if (shows && c.failure >= 0) {
      EXPECT_EQ(static_cast<int>(failures.size()), draws);
    }
    if (c.payer) {
      EXPECT_EQ(draws, 0);
      continue;
    }
    EXPECT_GT(draws, 3);
    EXPECT_LT(draws, 18);
    for (int f : failures) EXPECT_EQ(f, c.failure);
    if (c.failure < 0) {
      EXPECT_TRUE(failures.empty());
      EXPECT_GT(ads()._adViewCount, 0) << "a watched interstitial counts as an advert";
    }
  }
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
