/*
 * Exercises the timed boosts, which come in three kinds with an advert and a shop variant each,
 * through the bonus they give, their countdown, their save tag and the shop offer that sells them.
 * Both variants of a kind feed one bonus figure. Time passes in two ways: Frames runs game time at
 * 60 frames a second, while Away and the clock given to StartPlay stand for time outside the game.
 * Tests that need a prepared save call FreshGame, SeedSave and StartPlay in that order, because
 * the boosts are restored at the start.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShopFixture.h"
#include "combat/Generator.h"

namespace anvil::test {
namespace {

class Boosts : public ShopFixture {
 protected:
  // The bonus the figure of a kind carries now.
  int Figure(BoostKind kind) {
    switch (kind) {
      case BoostKind::Forge: return gm()._rewardSpeed;
      case BoostKind::Coin: return gm()._rewardCoin;
      case BoostKind::Speed: return player()._rewardSpeed;
    }
    // Only a value outside the three kinds gets here; 0 would pass for a figure with no boost
    // running, so -1 makes the comparison fail.
    return -1;
  }
  std::string Tag(BoostKind kind, bool shopBoost) { return boost(kind, shopBoost).SaveTag(); }
};

constexpr BoostKind kKinds[] = {BoostKind::Forge, BoostKind::Coin, BoostKind::Speed};

TEST_F(Boosts, AdvertAndShopBoostsOfOneKindNeverCancelEachOther) {
  StartShop("none");
  for (BoostKind kind : kKinds) {
    SCOPED_TRACE(BoostKindName(kind));
    Ad_MakeDouble& advert = boost(kind, false);
    Ad_MakeDouble& shopBoost = boost(kind, true);
    // With equal bonuses the figure could not show which of the two boosts it comes from.
    ASSERT_LT(advert._rewardValue, shopBoost._rewardValue);
    advert.StartTimerCountCoroutine(10.0f);
    EXPECT_EQ(Figure(kind), advert._rewardValue);
    shopBoost.StartTimerCountCoroutine(20.0f);
    EXPECT_EQ(Figure(kind), shopBoost._rewardValue);  // the largest running one
    // Eleven seconds outlast the advert's 10 but leave the shop boost about 9 of its 20.
    Frames(60 * 11);
    EXPECT_FALSE(advert.Running());
    EXPECT_TRUE(shopBoost.Running());
    EXPECT_EQ(Figure(kind), shopBoost._rewardValue);  // the advert's end left the shop bonus alone
    advert.StartTimerCountCoroutine(60.0f);
    // Now 21 seconds have passed since the shop boost's start, so it is over, while the advert has
    // about 50 left.
    Frames(60 * 10);
    EXPECT_FALSE(shopBoost.Running());
    EXPECT_EQ(Figure(kind), advert._rewardValue);  // and the other way round
    advert.AdBuffEnd();
    EXPECT_EQ(Figure(kind), 0);
  }
}

TEST_F(Boosts, EachKindRecomputesItsFigure) {
  StartShop("none");
  const float makeTime = gm()._makeTime;
  const double coins = gm()._totalCoin;
  const float attack = player()._attackSpeedTotal;
  boost(BoostKind::Forge, false).StartTimerCountCoroutine(30.0f);
  boost(BoostKind::Coin, false).StartTimerCountCoroutine(30.0f);
  boost(BoostKind::Speed, false).StartTimerCountCoroutine(30.0f);
  EXPECT_FLOAT_EQ(gm()._makeTime, makeTime / 2.0f);
  EXPECT_GT(gm()._totalCoin, coins);
  EXPECT_FLOAT_EQ(player()._attackSpeedTotal, attack + 1.0f);
  // One second more than the 30 the boosts were given, so all three have ended and each total must
  // be back at the value noted before the start.
  Frames(60 * 31);
  EXPECT_FLOAT_EQ(gm()._makeTime, makeTime);
  EXPECT_EQ(gm()._totalCoin, coins);
  EXPECT_FLOAT_EQ(player()._attackSpeedTotal, attack);
}

TEST_F(Boosts, AStartNeverShortensARunningBoostAndGiftsAddTime) {
  StartShop("none");
  Ad_MakeDouble& b = boost(BoostKind::Coin, false);
  b.StartTimerCountCoroutine(100.0f);
  Frames(60 * 10);
  const float left = b.RemainTime();
  // About 90 s are left, so a start of 30 changes nothing; no frame runs in between, which is why
  // the times can be compared exactly.
  b.StartTimerCountCoroutine(30.0f);
  EXPECT_EQ(b.RemainTime(), left);
  // A longer start replaces the time left and is not added to it: 500, not 590.
  b.StartTimerCountCoroutine(500.0f);
  EXPECT_EQ(b.RemainTime(), 500.0f);
  // A gift of 30 minutes to a boost with 10 s left leaves 1,810 s.
  Ad_MakeDouble& g = boost(BoostKind::Speed, false);
  g.StartTimerCountCoroutine(10.0f);
  g._buffIcon->Start(10.0f);
  g.MailUpgrade(30.0f);
  EXPECT_EQ(g.RemainTime(), 1810.0f);
  // A gift to a boost that is off starts it for the gift's minutes.
  Ad_MakeDouble& off = boost(BoostKind::Forge, true);
  off.MailUpgrade(2.0f);
  EXPECT_TRUE(off.Running());
  EXPECT_EQ(off.FullTime() > 0.0f, true);
  // The two gift minutes are 120 s: the boost still runs after 119 and is over after 121.
  Frames(60 * 119);
  EXPECT_TRUE(off.Running());
  Frames(60 * 2);
  EXPECT_FALSE(off.Running());
}

TEST_F(Boosts, OneCountdownHoweverOftenItIsStarted) {
  StartShop("none");
  for (bool shopBoost : {false, true}) {
    Ad_MakeDouble& b = boost(BoostKind::Forge, shopBoost);
    for (int i = 0; i < 5; ++i) {
      // From the second round on, the gifts have left more than a minute, so these starts are too
      // short to count, yet they must not add a countdown either.
      b.StartTimerCountCoroutine(20.0f + static_cast<float>(i));
      b.MailUpgrade(1.0f);
      // Seven frames are a fraction of a second, so each start falls at a different point of the
      // running second.
      Frames(7);
    }
    EXPECT_EQ(Routines(*b._buffIcon), 1u);
    // One second of game time takes one second off, not one per start.
    const float before = b.RemainTime();
    Frames(60);
    EXPECT_EQ(before - b.RemainTime(), 1.0f);
  }
}

TEST_F(Boosts, TimeAwayIsTakenOffRoundedHalfToEven) {
  struct Case {
    float saved;
    float away;
    float left;  // 0: the boost does not come back
  };
  // 40.5 s away count as 40 and leave 60, while 41.5 count as 42 and leave 58; 99.6 count as 100
  // and use up the whole boost.
  const std::vector<Case> cases = {
      {100.0f, 40.5f, 60.0f}, {100.0f, 41.5f, 58.0f}, {100.0f, 99.0f, 1.0f}, {100.0f, 99.6f, 0.0f},
      {100.0f, 3600.0f, 0.0f}, {100.0f, 0.0f, 100.0f},
  };
  StartShop("none");
  Ad_MakeDouble& b = boost(BoostKind::Coin, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.saved) + " s saved, " + std::to_string(c.away) + " s away");
    // A boost left from the previous case would be running whatever TimeLoad does, so each case
    // begins with it off.
    if (b.Running()) b.AdBuffEnd();
    SaveData saved;
    saved.Set(b.SaveTag(), c.saved);
    b.TimeLoad(saved, c.away);
    EXPECT_EQ(b.Running(), c.left > 0.0f);
    // The countdown has taken its first step: one second is under way.
    if (c.left > 0.0f) {
      EXPECT_EQ(b._buffIcon->Remaining() + 1.0f, c.left);
    }
  }
}

TEST_F(Boosts, ARestartTakesTheRealTimeAwayAndAClockSetBackGivesNone) {
  struct Case {
    double away;
    bool running;
  };
  for (const Case& c : {Case{600.0, true}, Case{3600.0, false}, Case{-86400.0, true}}) {
    SCOPED_TRACE(std::to_string(c.away) + " s away");
    FreshGame("boost-restart");
    SeedSave({{"ET", FormatDateTimeText(kNow)}, {"AdBufCoin", 1800.0f}});
    StartPlay(kNow.Plus(c.away), "none");
    Ad_MakeDouble& b = boost(BoostKind::Coin, false);
    EXPECT_EQ(b.Running(), c.running);
    // With the clock set back a day, subtracting the negative time away would lengthen the boost;
    // it may not exceed what was saved.
    EXPECT_LE(b.RemainTime(), 1800.0f);
    if (c.running) {
      // The extra second is the countdown's first step: 600 s away leave about 1199, and the clock
      // set back counts as 0 and leaves about 1799.
      EXPECT_NEAR(b.RemainTime(), 1800.0f - std::max(c.away, 0.0) - 1.0, 1.0);
    }
    Frames(1);
    EXPECT_EQ(OnDisk().Exists("AdBufCoin"), c.running);
  }
}

TEST_F(Boosts, AnEndedBoostIsNeverRestoredByATagLeftBehind) {
  StartShop("none");
  Ad_MakeDouble& b = boost(BoostKind::Speed, true);
  b.StartTimerCountCoroutine(30.0f);
  Away(5.0);  // the pause writes the time left
  ASSERT_TRUE(OnDisk().Exists(b.SaveTag()));
  Frames(60 * 40);
  ASSERT_FALSE(b.Running());
  EXPECT_FALSE(OnDisk().Exists(b.SaveTag()));
  // One second away would use up hardly any of the saved time, so a tag still on the disk would
  // bring the boost back.
  Restart(1.0, "none");
  EXPECT_FALSE(boost(BoostKind::Speed, true).Running());
  EXPECT_EQ(player()._rewardSpeed, 0);
}

TEST_F(Boosts, BackFromTheBackgroundTheBoostLosesTheTimeAway) {
  StartShop("none");
  Ad_MakeDouble& b = boost(BoostKind::Forge, false);
  b.StartTimerCountCoroutine(120.0f);
  Frames(1);
  Away(50.0);
  Frames(1);
  // 120 less the 50 away and about one second of countdown gives 69.
  EXPECT_NEAR(b.RemainTime(), 69.0f, 1.0f);
  // The 100 s exceed the roughly 69 left, so the boost ends and takes its bonus with it.
  Away(100.0);
  EXPECT_FALSE(b.Running());
  EXPECT_EQ(gm()._rewardSpeed, 0);
  Frames(1);
  EXPECT_FALSE(OnDisk().Exists(b.SaveTag()));
}

TEST_F(Boosts, ARestoredShopBoostShowsItsDiscountOrItsLock) {
  struct Case {
    float saved;
    bool discount;
  };
  // The two saved times lie on either side of the point, a little under 180 s, where the lock
  // gives way to the discount.
  for (const Case& c : {Case{150.0f, true}, Case{200.0f, false}}) {
    FreshGame("shop-boost");
    SeedSave({{"ET", FormatDateTimeText(kNow)}, {"ShBufMake", c.saved}});
    StartPlay(kNow, "none");
    ShopBuff& o = offer(BoostKind::Forge);
    EXPECT_FALSE(o._buyBtn->ActiveSelf());
    EXPECT_EQ(o._disCountBtn->ActiveSelf(), c.discount);
    EXPECT_EQ(o._lockBtn->ActiveSelf(), !c.discount);
  }
}

TEST_F(Boosts, DamagedBoostTagsRestoreNothing) {
  // The first two are floats out of range; the others hold a plausible 300 in a type other than
  // float. Ten seconds away would not use up 300, so a value wrongly accepted would show as a
  // running boost.
  const std::vector<SaveValue> values = {-50.0f, 1e30f, std::string("300"), 300, 300.0};
  for (const SaveValue& v : values) {
    FreshGame("bad-boost");
    SeedSave({{"ET", FormatDateTimeText(kNow)}, {"ShBufCoin", v}});
    StartPlay(kNow.Plus(10.0), "none");
    EXPECT_FALSE(boost(BoostKind::Coin, true).Running());
    EXPECT_EQ(gm()._rewardCoin, 0);
  }
}

TEST_F(Boosts, TheShopOfferSellsExtendsAndOffersTheDiscountInTheLastMinutes) {
  StartShop("none");
  gm().SetDiamond(1000.0);
  ShopBuff& o = offer(BoostKind::Coin);
  Ad_MakeDouble& b = boost(BoostKind::Coin, true);
  o.CheckPrice();
  EXPECT_EQ(gm().Diamond(), 1000.0 - o._price);
  Frames(1);
  EXPECT_EQ(OnDisk().GetDouble("Dia"), 1000.0 - o._price);
  EXPECT_TRUE(b.Running());
  EXPECT_FALSE(o._buyBtn->ActiveSelf());
  EXPECT_TRUE(o._lockBtn->ActiveSelf());
  // The last minutes open the discount popup once.
  b._buffIcon->Start(185.0f);
  // From 185 s, five seconds lead to about 180 with the popup still closed, and three more to
  // about 177 with it open.
  Frames(60 * 5);
  EXPECT_FALSE(o._popUpOpen);
  Frames(60 * 3);
  EXPECT_TRUE(o._popUpOpen);
  EXPECT_TRUE(o._disCountBtn->ActiveSelf());
  EXPECT_TRUE(o.DiscountPopUp()->ActiveSelf());
  // The discount bought with 120 s left extends the boost by a whole length and puts the normal offer
  // back to its lock.
  b._buffIcon->Start(120.0f);
  ShopBuff& discount = *o._shopBuff;
  ASSERT_TRUE(discount._disCount);
  discount.CheckPrice();
  EXPECT_EQ(b.RemainTime(), 120.0f + b.FullTime());
  EXPECT_FALSE(o._popUpOpen);
  EXPECT_TRUE(o._lockBtn->ActiveSelf());
  EXPECT_FALSE(o._disCountBtn->ActiveSelf());
  // Without the diamonds: caution 1 and nothing bought.
  gm().SetDiamond(0.0);
  // Takes out the requests made so far, so that the last one read below comes from the refused
  // purchase.
  popups().TakeRequests();
  const float left = b.RemainTime();
  o.CheckPrice();
  EXPECT_EQ(b.RemainTime(), left);
  const auto requests = popups().TakeRequests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().name, "CautionPopUp");
  EXPECT_EQ(requests.back().number, CAUTION_NOT_ENOUGH_DIAMONDS);
}

TEST_F(Boosts, TheEndOfAShopBoostResetsItsOffer) {
  StartShop("none");
  gm().SetDiamond(100.0);
  ShopBuff& o = offer(BoostKind::Speed);
  o.CheckPrice();
  // The countdown is set directly, because StartTimerCountCoroutine would not shorten the time
  // just bought.
  boost(BoostKind::Speed, true)._buffIcon->Start(3.0f);
  Frames(60 * 4);
  EXPECT_FALSE(boost(BoostKind::Speed, true).Running());
  EXPECT_TRUE(o._buyBtn->ActiveSelf());
  EXPECT_FALSE(o._lockBtn->ActiveSelf());
  EXPECT_FALSE(o._disCountBtn->ActiveSelf());
  EXPECT_FALSE(o._popUpOpen);
}

TEST_F(Boosts, BuyingWhileTheAdvertBoostRunsExplainsInsteadOfBuying) {
  StartShop("none");
  gm().SetDiamond(100.0);
  boost(BoostKind::Forge, false).StartTimerCountCoroutine(60.0f);
  offer(BoostKind::Forge).BuyClick();
  EXPECT_EQ(gm().Diamond(), 100.0);
  EXPECT_FALSE(boost(BoostKind::Forge, true).Running());
  // Only an advert boost of the same kind blocks a purchase: the Forge advert does not stop the
  // Coin offer.
  offer(BoostKind::Coin).BuyClick();
  EXPECT_TRUE(boost(BoostKind::Coin, true).Running());
}

TEST_F(Boosts, TheCloudCopyCarriesTheTimeLeft) {
  StartShop("none");
  boost(BoostKind::Coin, true).StartTimerCountCoroutine(600.0f);
  // The pause writes the time left to the disk, which is where OrvikSave reads it from.
  Away(1.0);
  CloudDictionary dic;
  boost(BoostKind::Coin, true).OrvikSave(OnDisk(), dic);
  ASSERT_TRUE(dic.contains("ShBufCoin"));
  EXPECT_NEAR(std::stof(dic["ShBufCoin"]), 598.0f, 1.5f);
  boost(BoostKind::Coin, true).OrvikLoad({{"ShBufCoin", "250"}});
  // std::stof reads "nan" without an error, so such text has to be refused by its value; the 250
  // loaded before must stay.
  boost(BoostKind::Coin, true).OrvikLoad({{"ShBufCoin", "nan"}});
  Frames(1);
  EXPECT_EQ(OnDisk().GetFloat("ShBufCoin"), 250.0f);
}

}  // namespace
}  // namespace anvil::test
