#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RewardsFixture.h"
#include "combat/Generator.h"
#include "combat/StageManager.h"
#include "shop/ShopCatalogue.h"

namespace anvil::test {
namespace {

class AdManagerTest : public RewardsFixture {};

TEST_F(AdManagerTest, TheAdvertOfferOfADrawFollowsItsBands) {
  struct Case {
    int b;
    int kind;
  };
  for (const Case& c : {Case{0, 2}, Case{29, 2}, Case{30, 3}, Case{59, 3}, Case{60, 4}, Case{89, 4}, Case{90, 0},
                        Case{144, 0}, Case{145, 1}, Case{199, 1}}) {
    EXPECT_EQ(AdvertOfferKind(c.b), c.kind) << "b = " << c.b;
  }
}

TEST_F(AdManagerTest, CoinAmountFollowsChapterBestStageAndBonus) {
  struct Case {
    int chapter;
    int best;
    int bonus0, bonus1;
    int multi;
    double coins;
  };
  const std::vector<Case> cases = {
      {1, 10, 0, 0, 5, 245.0},    // 5 x R(1.05^10 x 30) = 5 x 49
      {1, 0, 0, 0, 1, 30.0},      {1, 10, 10, 10, 5, 295.0},  // R(49 x 1.2) = 59
      {2, 5, 0, 0, 100, 1285200.0},  // B = 100 from the second chapter on
      {1, 37, 0, 0, 200, 36400.0},
  };
  StartShop("none");
  for (const Case& c : cases) {
    SCOPED_TRACE("chapter " + std::to_string(c.chapter) + " best " + std::to_string(c.best));
    Get<StageManager>("Main/StageManager")._chapNum = c.chapter;
    Get<Generator>("Main/Generator")._chapterMaxStage[static_cast<size_t>(c.chapter - 1)] = c.best;
    gm()._getCoinRate = {c.bonus0, c.bonus1};
    EXPECT_EQ(ads().CoinCalcul(c.multi), c.coins);
  }
}

TEST_F(AdManagerTest, TheStorksCoinsAreHeldToTheCoinCap) {
  StartShop("none");
  Get<StageManager>("Main/StageManager")._chapNum = 8;
  // A best stage so far on that 1.05 to its power passes the largest double.
  Get<Generator>("Main/Generator")._chapterMaxStage[7] = 20000;
  gm()._getCoinRate = {0, 0};
  for (int multi : {5, 10, 100, 200}) EXPECT_EQ(ads().CoinCalcul(multi), GameManager::COIN_MAX) << multi;
}

// A stork is sent every minute unless the draw sends the goblin; the 60th (180th with the starter pack)
// carries the offer its turn of the rotation names.
TEST_F(AdManagerTest, TheTimerPicksTheStorksOfferByCountStarterVipAndMasterPack) {
  struct Case {
    const char* name;
    int countBefore;
    bool starter;
    int countTime;
    bool vip;
    bool master;
    int offer;
    int countTimeAfter;
  };
  const std::vector<Case> cases = {
      {"60th, starter turn", 59, false, 0, false, false, AdManager::STORK_STARTER, 1},
      {"60th, VIP turn", 59, false, 1, false, false, AdManager::STORK_VIP, 2},
      {"60th, VIP turn under VIP", 59, false, 1, true, false, AdManager::STORK_STARTER, 2},
      {"60th, master turn", 59, false, 2, false, false, AdManager::STORK_MASTER, 0},
      {"60th, master turn, master owned", 59, false, 2, false, true, AdManager::STORK_STARTER, 0},
      {"59th", 58, false, 0, false, false, AdManager::STORK_NO_OFFER, 0},
      {"180th with the starter pack", 179, true, 0, false, false, AdManager::STORK_SHOP, 1},
      {"60th with the starter pack", 59, true, 0, false, false, AdManager::STORK_NO_OFFER, 0},
  };
  StartShop("none");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdManager& a = ads();
    a._storkShopPopUp = AdManager::STORK_NO_OFFER;
    a._countTime = c.countTime;
    a._masterBuy = c.master;
    gm()._vip = c.vip;
    player()._starterSpeed = c.starter ? ShopManager::STARTER_SPEED : 0;
    // Goblins (one draw in five) carry nothing: sent away, the timer goes on with the same count.
    int goblins = 0;
    for (;;) {
      a._storkCount = c.countBefore;
      const int index = NextFlyer();
      ASSERT_GE(index, 0);
      if (index == 0) break;
      ++goblins;
      goblin().SetActive(false);
      ASSERT_LT(goblins, 20);
    }
    EXPECT_EQ(a._storkCount, c.countBefore + 1);
    EXPECT_EQ(a._storkShopPopUp, c.offer);
    EXPECT_EQ(a._countTime, c.countTimeAfter);
    SaveNow();
    ExpectSaved("StC", c.countBefore + 1);
    ExpectSaved("CT", c.countTimeAfter);
    stork().SetActive(false);
  }
}

TEST_F(AdManagerTest, OneFlyerInFiveIsTheGoblin) {
  StartShop("none");
  int goblins = 0;
  constexpr int kSends = 60;
  for (int i = 0; i < kSends; ++i) {
    const int index = NextFlyer();
    ASSERT_GE(index, 0);
    goblins += index;
    (index == 0 ? stork() : goblin()).SetActive(false);
  }
  // With this seed: about a fifth, and never the stork's count for a goblin.
  EXPECT_GT(goblins, kSends / 10);
  EXPECT_LT(goblins, kSends * 3 / 10);
  EXPECT_EQ(ads()._storkCount, kSends - goblins);
}

TEST_F(AdManagerTest, AStorkWithAnOfferOpensItAndStartsTheCountAgain) {
  struct Case {
    int offer;
    const char* popup;
    int number;
  };
  StartShop("none");
  for (const Case& c : {Case{AdManager::STORK_STARTER, "ShopPopUp", 1}, Case{AdManager::STORK_SHOP, "ShopPopUp", 0},
                        Case{AdManager::STORK_VIP, "VipPopUp", -1}, Case{AdManager::STORK_MASTER, "MasterPopUp", -1}}) {
    SCOPED_TRACE(std::string(c.popup) + " " + std::to_string(c.number));
    ads()._storkCount = 61;
    ads()._storkShopPopUp = c.offer;
    Asked();
    ads().TreasureClick();
    const auto asked = popups().TakeRequests();
    EXPECT_TRUE(Has(asked, c.popup, c.number));
    EXPECT_FALSE(Has(asked, "RewardPopUp", 0) || Has(asked, "RewardPopUp", 1));
    EXPECT_EQ(ads()._storkCount, 0);
    EXPECT_EQ(ads()._storkShopPopUp, AdManager::STORK_NO_OFFER);
    SaveNow();
    ExpectSaved("StC", 0);
    popups().CheckPopUp();
    Frames(30);
  }
}

// The offer is decided when a stork is sent, so a count of 70 read from the save carries nothing.
TEST_F(AdManagerTest, AStorkAfterARestartAtSeventyGivesAnOrdinaryReward) {
  StartPastGuide({}, {{"StC", 70}, {"CT", 1}, {"AdVC", 12}});
  EXPECT_EQ(ads()._storkCount, 70);
  EXPECT_EQ(ads()._countTime, 1);
  EXPECT_EQ(ads()._adViewCount, 12);
  ads().TreasureClick();
  const auto asked = Asked();
  EXPECT_TRUE(Contains(asked, "RewardPopUp") || Contains(asked, "AdPopUp"));
  EXPECT_EQ(ads()._storkCount, 70);
}

TEST_F(AdManagerTest, TheCountsSurviveARestart) {
  StartShop("none");
  ads()._storkCount = 42;
  ads()._countTime = 2;
  ads()._adViewCount = 5;
  ads().Reward();  // a watched advert counts and is saved at once
  Restart(30.0, "none");
  EXPECT_EQ(ads()._storkCount, 42);
  EXPECT_EQ(ads()._countTime, 2);
  EXPECT_EQ(ads()._adViewCount, 6);
}

TEST_F(AdManagerTest, DamagedCountsInTheSaveAreNotRead) {
  StartPastGuide({}, {{"StC", -5}, {"CT", std::string("two")}, {"AdVC", 3.5f}});
  EXPECT_EQ(ads()._storkCount, 0);
  EXPECT_EQ(ads()._countTime, 0);
  EXPECT_EQ(ads()._adViewCount, 0);
}

TEST_F(AdManagerTest, TheFreeRewardIsCoinsOrDiamondsDoubledUnderVipAndPaidOnce) {
  StartShop("none");
  Get<StageManager>("Main/StageManager")._chapNum = 1;
  Get<Generator>("Main/Generator")._chapterMaxStage[0] = 10;
  gm()._getCoinRate = {0, 0};
  int coinRewards = 0, diamondRewards = 0;
  for (bool vip : {false, true}) {
    gm()._vip = vip;
    for (int tap = 0; tap < 40; ++tap) {
      ads()._storkShopPopUp = AdManager::STORK_NO_OFFER;
      ads().TreasureClick();
      if (!ads().FreeRewardWaiting()) continue;  // the advert offer
      const bool diamonds = ads()._curState == RewardState::RewardDiamond;
      const double expected = diamonds ? (vip ? 2.0 : 1.0) : (vip ? 490.0 : 245.0);
      EXPECT_EQ(ads()._curReward, expected);
      const double coin = gm().Coin(), diamond = gm().Diamond();
      ads().RewardPopUp();
      ads().RewardPopUp();  // a second press pays nothing
      EXPECT_EQ(gm().Coin() - coin, diamonds ? 0.0 : expected);
      EXPECT_EQ(gm().Diamond() - diamond, diamonds ? expected : 0.0);
      (diamonds ? diamondRewards : coinRewards) += 1;
    }
  }
  EXPECT_GT(coinRewards, 0);
  EXPECT_GT(diamondRewards, 0);
}

TEST_F(AdManagerTest, WithEveryBoostRunningTheOfferIsCoinsOrDiamonds) {
  StartShop("none");
  for (int k = 0; k < BOOST_KIND_COUNT; ++k) {
    // One kind from an advert, the others from the shop: either source rules the boost out.
    Ad_MakeDouble* b = k == 0 ? ads()._ad_MakeDouble[0] : ads()._shop_MakeDouble[static_cast<size_t>(k)];
    b->StartTimerCountCoroutine(600.0f);
  }
  for (int i = 0; i < 60; ++i) {
    ads().StartAdReward();
    EXPECT_TRUE(ads()._curState == RewardState::AdCoin || ads()._curState == RewardState::AdDiamond)
        << RewardStateName(ads()._curState);
  }
}

// Every advert-paid reward is paid once when the advert was watched, and not at all when it was not.
TEST_F(AdManagerTest, EachAdvertRewardIsPaidOnceWhenWatchedAndNeverWhenDeclined) {
  struct Case {
    RewardState state;
    double amount;
  };
  const std::vector<Case> cases = {{RewardState::MakeX2, 0}, {RewardState::CoinX2, 0}, {RewardState::SpeedX2, 0},
                                   {RewardState::AdCoin, 5000}, {RewardState::AdDiamond, 10}};
  for (bool watched : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(RewardStateName(c.state)) + (watched ? " watched" : " declined"));
      FreshGame(std::string(RewardStateName(c.state)) + (watched ? "-w" : "-d"));
      StartShop("none");
      AdManager& a = ads();
      a._curState = c.state;
      a._curReward = c.amount;
      const double coin = gm().Coin(), diamond = gm().Diamond();
      NextAdvert(watched ? "1" : "0");
      dispatcher().Dispatch(18);
      ASSERT_TRUE(AdvertAnswered());
      // A second answer nobody asked for pays nothing more.
      sdk().SendAdvertResult("1");
      Frames(2);
      const int times = watched ? 1 : 0;
      EXPECT_EQ(gm().Coin() - coin, c.state == RewardState::AdCoin ? times * c.amount : 0.0);
      EXPECT_EQ(gm().Diamond() - diamond, c.state == RewardState::AdDiamond ? times * c.amount : 0.0);
      const int kind = static_cast<int>(c.state) - static_cast<int>(RewardState::MakeX2);
      if (kind >= 0 && kind < BOOST_KIND_COUNT) {
        Ad_MakeDouble& boost = *a._ad_MakeDouble[static_cast<size_t>(kind)];
        EXPECT_EQ(boost.Running(), watched);
        if (watched) {
          EXPECT_NEAR(boost.RemainTime(), boost.FullTime(), 1.0f);
        }
      }
      EXPECT_EQ(a._adViewCount, times);
      if (watched) {
        ExpectSaved("AdVC", 1);
        EXPECT_EQ(a._curState, RewardState::Null);
      } else {
        EXPECT_EQ(a._curState, c.state) << "a declined advert leaves the offer";
      }
      EXPECT_EQ(Calls(ChannelLogKind::Advert), std::vector<std::string>{"2"});
      EXPECT_TRUE(Contains(Logged(), "bird_revenue"));
    }
  }
}

// The advert count the ranking reads takes in every rewarded advert watched, whichever part of the game
// asked for it, once; a declined one counts nothing.
TEST_F(AdManagerTest, EveryWatchedAdvertCountsOnceIntoTheAdvertCount) {
  struct Case {
    const char* name;
    std::function<void()> ask;
  };
  const std::vector<Case> cases = {
      {"stork",
       [this] {
         ads()._curState = RewardState::AdCoin;
         ads()._curReward = 100.0;
         dispatcher().Dispatch(18);
       }},
      {"offline earnings",
       [this] {
         OpenOffline(500.0);
         dispatcher().Dispatch(28);
       }},
      {"slot machine",
       [this] {
         OpenOffline(500.0);
         slot().Machine();
         ASSERT_TRUE(Spun());
         slot().GetReward();
       }},
      {"gift card",
       [this] {
         MouseEventEquip* a = SpawnStar(KIND_WEAPON, {-2.0f, -3.0f});
         MouseEventEquip* b = SpawnStar(KIND_WEAPON, {2.0f, -3.0f});
         Frames(1);
         Drag(a->gameObject(), b->gameObject().Position());
         giftCards().StartFront(0);
         ASSERT_GT(FramesUntil(300, [this] { return giftCards().mCardState == GiftCardView::CardState::Front; }), 0);
         giftCards().GetGift(1);  // the other card, through its advert
       }},
      {"shop's free diamonds", [this] { shop().ClickBuyBtn(15); }},
  };
  for (bool watched : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (watched ? " watched" : " declined"));
      FreshGame(std::string(c.name) + (watched ? "-w" : "-d"));
      SeedSave({{"PFir", true}, {"LC0", 0}, {"MMTLv0", 20}, {"AdVC", 4}});
      StartShop("none");
      ASSERT_EQ(ads()._adViewCount, 4);
      NextAdvert(watched ? "1" : "0");
      c.ask();
      ASSERT_EQ(Calls(ChannelLogKind::Advert).size(), 1u) << "one advert asked for";
      ASSERT_TRUE(AdvertAnswered());
      // An answer nobody asked for counts nothing.
      sdk().SendAdvertResult("1");
      Frames(2);
      EXPECT_EQ(ads()._adViewCount, watched ? 5 : 4);
      ExpectSaved("AdVC", watched ? 5 : 4);
    }
  }
}

// The offline popup closes with its advert button: when no advert can be asked for because another one is
// still playing, the earnings are paid at the plain amount, once, instead of being left behind.
TEST_F(AdManagerTest, TheOfflineAdvertRefusedWhileAnotherPlaysPaysThePlainEarnings) {
  StartShop("none");
  OpenOffline(500.0);
  ads()._curState = RewardState::AdCoin;
  ads()._curReward = 100.0;
  const double coin = gm().Coin();
  NextAdvert("1");
  dispatcher().Dispatch(18);  // the stork's advert is in flight
  dispatcher().Dispatch(28);
  EXPECT_EQ(gm().Coin() - coin, 500.0);
  ASSERT_TRUE(AdvertAnswered());
  Frames(40);
  EXPECT_EQ(gm().Coin() - coin, 600.0) << "the stork's coins, and the earnings only once";
  EXPECT_FALSE(popups()._offLineRewardPopUp->ActiveSelf());
  EXPECT_EQ(offline()._totalCoin, 0.0);
}

// What an advert pays is what was offered when it was asked for, even when another stork was tapped while
// it played.
TEST_F(AdManagerTest, TheAdvertPaysTheRewardItWasAskedFor) {
  StartShop("none");
  ads()._curState = RewardState::AdCoin;
  ads()._curReward = 700.0;
  ads().TreasureClickYes(true);
  ads()._curState = RewardState::AdDiamond;
  ads()._curReward = 10.0;
  const double coin = gm().Coin(), diamond = gm().Diamond();
  sdk().SendAdvertResult("1");
  ASSERT_TRUE(AdvertAnswered());
  EXPECT_EQ(gm().Coin() - coin, 700.0);
  EXPECT_EQ(gm().Diamond(), diamond);
}

TEST_F(AdManagerTest, NoSaysNoToTheOfferAndNothingIsAsked) {
  StartShop("approve");
  ads()._curState = RewardState::AdDiamond;
  ads()._curReward = 10.0;
  ads().TreasureClickYes(false);
  EXPECT_EQ(ads()._curState, RewardState::Null);
  ads().TreasureClickYes(true);
  Frames(3);
  EXPECT_TRUE(Calls(ChannelLogKind::Advert).empty());
}

TEST_F(AdManagerTest, TheCloudCopyCarriesTheCountsAndRefusesDamagedOnes) {
  StartPastGuide({}, {{"StC", 7}, {"CT", 2}, {"AdVC", 31}});
  CloudDictionary dic;
  ads().OrvikSave(OnDisk(), dic);
  EXPECT_EQ(dic["StC"], "7");
  EXPECT_EQ(dic["CT"], "2");
  EXPECT_EQ(dic["AdVC"], "31");
  ads().OrvikLoad({{"StC", "12"}, {"CT", "x"}, {"AdVC", "-4"}});
  Frames(1);
  ExpectSaved("StC", 12);
  ExpectSaved("CT", 2);
  ExpectSaved("AdVC", 31);
}

// The goblin offers the first goblin pack level that is neither reached (weapon, shield and helm at its
// tier) nor owned, the first time and then two times in five; a pack that cannot be paid for (forest,
// desert, volcano: no channel product) is never offered, the goblin shop opens instead.
TEST_F(AdManagerTest, TheGoblinOffersTheFirstPackNotReachedNorOwnedWhenItCanBePaidFor) {
  EXPECT_EQ((std::vector<bool>{GoblinPackForSale(0), GoblinPackForSale(1), GoblinPackForSale(2), GoblinPackForSale(3)}),
            (std::vector<bool>{false, true, false, false}));
  struct Case {
    const char* name;
    int tier;              // weapon, shield and helm
    std::vector<bool> owned;
    bool master;
    int firstPopup;
  };
  const std::vector<Case> cases = {
      {"new player", 1, {false, false, false, false}, false, 0},
      {"forest owned", 1, {true, false, false, false}, false, 2},
      {"tier 10 reached", 10, {false, false, false, false}, false, 2},
      {"tier 17 reached", 17, {false, false, false, false}, false, 0},
      {"beach owned", 10, {false, true, false, false}, false, 0},
      {"beach and desert owned", 10, {false, true, true, false}, false, 0},
      {"all reached", 33, {false, false, false, false}, false, 0},
      {"master owned", 1, {false, false, false, false}, true, 0},
  };
  StartShop("none");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int k : {KIND_WEAPON, KIND_SHIELD, KIND_HELM}) equip(k)._maxMakeTearLevel = c.tier;
    ads()._goblinSetBuy = c.owned;
    ads()._masterBuy = c.master;
    ads()._goblinSetBuyRate = {};
    Asked();
    std::vector<int> shown;
    for (int tap = 0; tap < 12; ++tap) {
      ads().GoblineClick();
      for (const PopupRequest& r : popups().TakeRequests()) {
        if (r.name == "GoblinePopUp") shown.push_back(r.number);
      }
    }
    ASSERT_EQ(shown.size(), 12u);
    EXPECT_EQ(shown[0], c.firstPopup);
    for (int s : shown) EXPECT_TRUE(s == c.firstPopup || s == 0) << s;
    const long offers = std::count(shown.begin(), shown.end(), c.firstPopup);
    if (c.firstPopup == 1 || c.firstPopup == 0) {
      EXPECT_EQ(offers, 12);
    }
    if (c.firstPopup > 1) {
      EXPECT_GT(offers, 1);
      EXPECT_LT(offers, 12);
    }
    popups().CheckPopUp();
    Frames(30);
  }
}

TEST_F(AdManagerTest, TheGoblinShopOffersATierTenPieceToANewPlayer) {
  StartShop("none");
  ads()._masterBuy = true;
  for (int k = 0; k < KIND_COUNT; ++k) equip(k)._maxMakeTearLevel = 3;
  ads().GoblineClick();
  EXPECT_TRUE(ads()._goblineNum1[0]->ActiveSelf());
  EXPECT_FALSE(ads()._goblineNum1[1]->ActiveSelf());
  EXPECT_EQ(ads()._goblineItemNum[0]->_makeTear, 10);
  for (GoblineShop* offer : ads()._goblineItemNum) EXPECT_FALSE(offer->Bought());
}

}  // namespace
}  // namespace anvil::test
