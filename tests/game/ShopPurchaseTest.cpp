#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ShopFixture.h"
#include "online/OrvikManager.h"
#include "platform/DesktopChannelSdk.h"
#include "platform/RectTransform.h"
#include "shop/ShopCatalogue.h"
#include "ui/CautionPopups.h"
#include "upgrades/WarriorUpgrade.h"

namespace anvil::test {
namespace {

class ShopPurchase : public ShopFixture {
 public:
  // For the checks of the case table.
  using ShopFixture::ads;
  using ShopFixture::Bags;
  using ShopFixture::gm;
  using ShopFixture::player;
  using ShopFixture::shop;
};

// What one product's grant leaves in the game and on disk.
struct ProductCase {
  int button;
  const char* channelCall;  // "charge jf0001", "offerCharge jf0007", "advert 15"
  std::function<void(ShopPurchase&, const SaveData&)> check;
};

TEST_F(ShopPurchase, EachProductIsGrantedOnceOnConfirmationAndSavedInTheFrameItLands) {
  auto diamonds = [](double n, std::optional<int> best) {
    return [n, best](ShopPurchase& t, const SaveData& disk) {
      EXPECT_EQ(t.gm().Diamond(), n);
      EXPECT_EQ(disk.GetDouble("Dia"), n);
      EXPECT_EQ(disk.GetInt("DiaBC"), best);
    };
  };
  const std::vector<ProductCase> cases = {
      {0, "charge jf0008",
       [](ShopPurchase& t, const SaveData& disk) {
         EXPECT_EQ(t.player()._starterSpeed, ShopManager::STARTER_SPEED);
         EXPECT_EQ(t.gm().Diamond(), 1000.0);
         EXPECT_EQ(disk.GetDouble("Dia"), 1000.0);
         EXPECT_GT(t.gm().Coin(), 0.0);  // the starter coins came with the pack
         EXPECT_EQ(disk.GetDouble("Coin"), t.gm().Coin());
         EXPECT_EQ(disk.GetBool("SpBuy"), true);
         EXPECT_EQ(disk.GetFloat("SpT"), 0.0f);
         EXPECT_FALSE(t.shop()._packs[0]->ActiveSelf());
       }},
      {1, "charge jf0001", diamonds(200, std::nullopt)},
      {2, "charge jf0002", diamonds(525, std::nullopt)},
      {3, "charge jf0003", diamonds(1100, 1100)},
      {4, "charge jf0004", diamonds(2300, 2300)},
      {5, "charge jf0005", diamonds(6000, 6000)},
      {6, "charge jf0006", diamonds(12500, 12500)},
      {7, "offerCharge jf0007",
       [](ShopPurchase& t, const SaveData& disk) {
         EXPECT_TRUE(t.gm()._vip);
         EXPECT_EQ(disk.GetFloat("STRT"), t.shop().storkMaxTime);
         EXPECT_EQ(disk.GetInt("VIpDay"), 30);
         EXPECT_TRUE(t.shop().VipRewardDue());
       }},
      {10, "charge jf0008",  // the beach pack shares the starter's code but grants its own bags
       [](ShopPurchase& t, const SaveData& disk) {
         EXPECT_EQ(t.player()._starterSpeed, 0);
         for (int tab = 0; tab < 3; ++tab) {
           EXPECT_EQ(t.Bags(tab), std::vector<int>{17}) << tab;
           EXPECT_EQ(disk.GetInt("CurGo" + std::to_string(tab)), 1);
           EXPECT_EQ(disk.GetInt(std::to_string(tab) + "GoFLv0"), 17);
         }
         EXPECT_TRUE(t.ads()._goblinSetBuy[1]);
         EXPECT_EQ(disk.GetBool("BPACK"), true);
         EXPECT_FALSE(disk.Exists("SpBuy"));
       }},
      {11, "charge jf0009",
       [](ShopPurchase& t, const SaveData& disk) {
         for (int tab = 0; tab < 3; ++tab) EXPECT_EQ(t.Bags(tab), std::vector<int>{40}) << tab;
         EXPECT_EQ(disk.GetInt("2GoFLv0"), 40);
         EXPECT_TRUE(t.ads()._masterBuy);
         EXPECT_EQ(disk.GetBool("MsBuy"), true);
         ASSERT_NE(t.shop()._level, nullptr);
         EXPECT_EQ(t.shop()._level->_curLevel, ShopManager::MASTER_LEVEL);
         EXPECT_FALSE(t.shop()._packs[1]->ActiveSelf());
       }},
      {13, "charge jf0010",
       [](ShopPurchase& t, const SaveData& disk) {
         EXPECT_TRUE(t.player()._warriorBuy[7]);
         EXPECT_TRUE(t.gm()._warriorPack);
         EXPECT_EQ(disk.GetBool("Cat"), true);
         EXPECT_EQ(disk.GetFloat("MkBT"), t.shop().storkMaxTime);
         EXPECT_TRUE(t.shop().WarriorBuffRunning());
         EXPECT_FALSE(t.shop()._packs[2]->ActiveSelf());
       }},
      {15, "advert 15", diamonds(30, 30)},
  };
  for (const ProductCase& c : cases) {
    SCOPED_TRACE("button " + std::to_string(c.button));
    FreshGame("product-" + std::to_string(c.button));
    StartShop("approve");
    sdk().KeptLog().TakeEntries();
    shop().ClickBuyBtn(c.button);
    // Nothing before the channel confirms.
    EXPECT_FALSE(shop().Payer());
    EXPECT_FALSE(OnDisk().Exists("Pay"));
    Frames(1);  // the answer lands at the end of this frame, and the save of this frame holds the grant
    const SaveData disk = OnDisk();
    // A purchase makes a payer; the free diamonds' advert does not.
    const bool paid = c.button != 15;
    EXPECT_EQ(disk.GetBool("Pay").value_or(false), paid);
    EXPECT_EQ(shop().Payer(), paid);
    c.check(*this, disk);
    // Later frames and later saves grant nothing more.
    const double diamondsNow = gm().Diamond();
    Frames(120);
    EXPECT_EQ(gm().Diamond(), diamondsNow);
    std::vector<std::string> calls;
    for (const auto& e : sdk().KeptLog().Entries()) {
      if (e.kind == ChannelLogKind::Charge || e.kind == ChannelLogKind::OfferCharge || e.kind == ChannelLogKind::Advert) {
        calls.push_back(std::string(ChannelLogKindName(e.kind)) + " " + e.name);
      }
    }
    EXPECT_EQ(calls, std::vector<std::string>{c.channelCall});
  }
}

// Diamonds are never charged for when the cap would take them back: a pack that fits is bought, one that
// would pass the cap asks the channel for nothing, says why, and leaves the diamonds as they were.
TEST_F(ShopPurchase, ADiamondPackThatWouldPassTheCapIsRefusedBeforePaying) {
  struct Case {
    int button;
    double gained;  // 0: refused
  };
  for (const Case& c : {Case{1, 200.0}, Case{2, 0.0}, Case{6, 0.0}, Case{15, 30.0}}) {
    SCOPED_TRACE(c.button);
    FreshGame("cap-" + std::to_string(c.button));
    StartShop("approve");
    const double held = gm()._diaMax - 300.0;
    gm().SetDiamond(held);
    (void)popups().TakeRequests();
    shop().ClickBuyBtn(c.button);
    ASSERT_TRUE(Settled());
    Frames(5);
    const bool asked = !Calls(ChannelLogKind::Charge).empty() || !Calls(ChannelLogKind::Advert).empty();
    EXPECT_EQ(asked, c.gained > 0.0);
    EXPECT_EQ(gm().Diamond(), held + c.gained);
    EXPECT_LE(gm().Diamond(), gm()._diaMax);
    const std::vector<int> cautions = Numbers(popups().TakeRequests(), "CautionPopUp");
    EXPECT_EQ(cautions == std::vector<int>{CAUTION_DIAMONDS_FULL}, c.gained == 0.0) << cautions.size();
  }
}

// A pack asked for with room under the cap is paid while other diamonds fill that room: the counter stays
// at the cap, and what the cap holds back waits in the paid reserve (saved with the balance), coming onto
// the counter as diamonds are spent. Nothing paid for is taken back, nor counted twice after a restart.
TEST_F(ShopPurchase, DiamondsPaidWhileOthersFilledTheRoomAreKeptPastTheCap) {
  struct Case {
    const char* what;
    int button;
    double pack;
    double meanwhile;  // diamonds that come while the payment waits
  };
  const std::vector<Case> cases = {
      {"12,500 after a book reward of 1,000", 6, 12500.0, 1000.0},
      {"1,100 after the room went all but 100", 3, 1100.0, 12400.0},
      {"1,100 with room to spare", 3, 1100.0, 10.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshGame("cap-wait-" + std::to_string(c.button) + "-" + std::to_string(static_cast<int>(c.meanwhile)));
    StartShop("none");
    const double cap = gm()._diaMax;
    const double held = cap - 13000.0;
    gm().SetDiamond(held);
    shop().ClickBuyBtn(c.button);
    ASSERT_EQ(Calls(ChannelLogKind::Charge).size(), 1u) << "asked with room under the cap";
    gm().GrantDiamond(c.meanwhile);
    sdk().SendPaymentResult("1");
    Frames(180);  // the flying diamonds land: the cap applies
    const double owned = held + c.meanwhile + c.pack;
    const double over = std::max(0.0, owned - cap);
    EXPECT_EQ(gm().Diamond(), owned - over);
    EXPECT_EQ(gm().DiamondReserve(), over);
    EXPECT_EQ(OnDisk().GetDouble("Dia"), owned - over);
    EXPECT_EQ(OnDisk().GetDouble("DiaW").value_or(0.0), over);

    // Spending makes room: the reserve comes onto the counter, both written at once.
    ASSERT_TRUE(gm().SpendDiamond(2000.0));
    gm().SaveDiamond();
    Frames(1);
    EXPECT_EQ(gm().Diamond() + gm().DiamondReserve(), owned - 2000.0);
    EXPECT_LE(gm().Diamond(), cap);
    EXPECT_EQ(gm().DiamondReserve(), std::max(0.0, over - 2000.0));
    Restart(60.0, "none");
    EXPECT_EQ(gm().Diamond() + gm().DiamondReserve(), owned - 2000.0);
    // The cloud copy carries the reserve to another device.
    auto dic = OrvikManager::ParsePayload(orvik().JsonSave());
    ASSERT_TRUE(dic);
    EXPECT_EQ(dic->count("DiaW"), gm().DiamondReserve() > 0.0 ? 1u : 0u);
    const double reserve = gm().DiamondReserve();
    FreshGame("cap-wait-cloud-" + std::to_string(c.button) + "-" + std::to_string(static_cast<int>(c.meanwhile)));
    StartShop("none");
    ASSERT_TRUE(orvik().JsonLoad(nlohmann::json(*dic).dump()));
    session_.reset();
    StartShop("none");
    EXPECT_EQ(gm().DiamondReserve(), reserve);
  }
}

TEST_F(ShopPurchase, DeclinedOrUnansweredPaymentsGrantNothing) {
  for (const char* mode : {"decline", "none"}) {
    SCOPED_TRACE(mode);
    FreshGame(mode);
    StartShop(mode);
    shop().ClickBuyBtn(5);
    Frames(120);
    EXPECT_EQ(gm().Diamond(), 0.0);
    EXPECT_FALSE(shop().Payer());
    EXPECT_FALSE(OnDisk().Exists("Dia"));
    EXPECT_FALSE(OnDisk().Exists("Pay"));
    // A refusal ends the request; no answer leaves it waiting, and a second press is not sent.
    EXPECT_EQ(PayCallback::GetInstanceCallBack()->PaymentPending(), std::string(mode) == "none");
  }
}

TEST_F(ShopPurchase, TwoQuickPressesSendOnePaymentAndGrantOnce) {
  StartShop("approve");
  shop().ClickBuyBtn(3);
  shop().ClickBuyBtn(3);
  shop().ClickBuyBtn(6);  // another product while the first is in flight: not sent either
  EXPECT_EQ(PayCallback::GetInstanceCallBack()->PendingProduct(), ShopManager::DIAMOND_1100);
  ASSERT_TRUE(Settled());
  Frames(30);
  EXPECT_EQ(Calls(ChannelLogKind::Charge), std::vector<std::string>{"jf0003"});
  EXPECT_EQ(gm().Diamond(), 1100.0);
  EXPECT_EQ(shop()._diaBuyCount, 1100);
  // Once answered, the next purchase goes through.
  shop().ClickBuyBtn(1);
  ASSERT_TRUE(Settled());
  EXPECT_EQ(gm().Diamond(), 1300.0);
}

TEST_F(ShopPurchase, TheProductStaysWithItsRequest) {
  StartShop("approve");
  shop().ClickBuyBtn(1);   // 200 diamonds, in flight
  shop().ClickBuyBtn(8);   // a button without payment records its product meanwhile
  EXPECT_EQ(shop().productId, ShopManager::GOBLINE_FOREST_PACK);
  ASSERT_TRUE(Settled());
  EXPECT_EQ(gm().Diamond(), 200.0);
  EXPECT_TRUE(Bags(0).empty());  // no forest pack for the payment of the diamonds
}

TEST_F(ShopPurchase, ResultsNobodyAskedForGrantNothing) {
  StartShop("approve");
  // A stray success, and a second answer after the real one: neither grants.
  sdk().SendPaymentResult("1");
  sdk().SendAdvertResult("1");
  Frames(2);
  EXPECT_EQ(gm().Diamond(), 0.0);
  shop().ClickBuyBtn(2);
  Frames(1);
  ASSERT_EQ(gm().Diamond(), 525.0);
  sdk().SendPaymentResult("1");
  Frames(2);
  EXPECT_EQ(gm().Diamond(), 525.0);
  // A result for a request of an earlier run of the game grants nothing in this one.
  sdk().SetMode(ScriptedChannelSdk::Mode::None);
  shop().ClickBuyBtn(6);
  Restart(0.0, "none");
  sdk().SendPaymentResult("1");
  Frames(2);
  EXPECT_EQ(gm().Diamond(), 525.0);
}

TEST_F(ShopPurchase, MalformedResultsAreNotPayments) {
  for (const char* text : {"", "0", "yes", "2", " 1", "true"}) {
    SCOPED_TRACE(std::string("\"") + text + "\"");
    FreshGame("malformed");
    StartShop("none");
    sdk().QueuePaymentResult(text);
    shop().ClickBuyBtn(4);
    Frames(2);
    EXPECT_EQ(gm().Diamond(), 0.0);
    EXPECT_FALSE(shop().Payer());
    EXPECT_FALSE(PayCallback::GetInstanceCallBack()->PaymentPending());
  }
}

TEST_F(ShopPurchase, UnknownButtonsAndProductsGrantNothing) {
  StartShop("approve");
  for (int button : {-1, 16, 99}) shop().ClickBuyBtn(button);
  shop().GetSpecial("gem_999999_tier99");
  shop().GetSpecial("");
  Frames(5);
  EXPECT_TRUE(Calls(ChannelLogKind::Charge).empty());
  EXPECT_EQ(gm().Diamond(), 0.0);
  EXPECT_FALSE(shop().Payer());
  EXPECT_FALSE(OnDisk().Exists("Pay"));
}

TEST_F(ShopPurchase, ButtonsWithoutPaymentOnlyRecordTheProduct) {
  StartShop("approve");
  for (int button : {8, 9, 12, 14}) {
    shop().ClickBuyBtn(button);
    EXPECT_EQ(shop().productId, std::string(ProductByButton(button)->name));
  }
  Frames(5);
  EXPECT_TRUE(Calls(ChannelLogKind::Charge).empty());
  EXPECT_FALSE(shop().Payer());
}

TEST_F(ShopPurchase, TheBestDiamondPackOnlyRises) {
  struct Case {
    std::vector<int> buttons;
    int best;
  };
  const std::vector<Case> cases = {
      {{1, 2}, 0}, {{5, 4}, 6000}, {{15}, 30}, {{3, 15}, 1100}, {{15, 3}, 1100}, {{6, 1, 5}, 12500},
  };
  for (const Case& c : cases) {
    FreshGame("best");
    StartShop("approve");
    for (int button : c.buttons) {
      shop().ClickBuyBtn(button);
      ASSERT_TRUE(Settled());
      Frames(2);
    }
    EXPECT_EQ(shop()._diaBuyCount, c.best);
  }
}

TEST_F(ShopPurchase, ThePayerFlagIsSetOnceAndShowsThePayerLine) {
  StartShop("approve");
  EXPECT_TRUE(shop()._Info[0]->ActiveSelf());
  EXPECT_FALSE(shop()._Info[1]->ActiveSelf());
  shop().ClickBuyBtn(1);
  Frames(1);
  EXPECT_TRUE(shop()._Info[1]->ActiveSelf());
  EXPECT_FALSE(shop()._Info[0]->ActiveSelf());
  // A later purchase leaves the flag and the lines as they are; the flag survives a restart.
  shop()._Info[1]->SetActive(false);
  shop().ClickBuyBtn(2);
  Frames(1);
  EXPECT_FALSE(shop()._Info[1]->ActiveSelf());
  Restart(60.0);
  EXPECT_TRUE(shop().Payer());
  EXPECT_TRUE(shop()._Info[1]->ActiveSelf());
}

TEST_F(ShopPurchase, AGiftedPackGrantsWhatAPurchaseGrantsAndMarksAPayer) {
  StartShop("none");
  shop().GetSpecial(ShopManager::WARRIOR_PACK);
  EXPECT_TRUE(player()._warriorBuy[7]);
  EXPECT_TRUE(gm()._warriorPack);
  EXPECT_EQ(shop().warriorBuffRemainTime, shop().storkMaxTime);
  EXPECT_TRUE(shop().Payer());
  // A second warrior pack adds thirty days to the buff.
  shop().GetSpecial(ShopManager::WARRIOR_PACK);
  EXPECT_EQ(shop().WarriorBuffLeft(), 2 * shop().storkMaxTime);
}

TEST_F(ShopPurchase, OwnedPacksLeaveTheListAndTheRestCloseUp) {
  StartShop("none");
  gm()._s8Plus = true;
  GameObject& master = *shop()._packs[1];
  auto* list = shop()._safeAreaController;
  ASSERT_NE(list, nullptr);
  Frames(1);
  const float starterY = shop()._packs[0]->GetComponent<RectTransform>()->AnchoredPosition().y;
  shop().GetSpecial(ShopManager::STARTER_PACK);
  shop().GetSpecial(ShopManager::WARRIOR_PACK);
  shop().SetShopPosPannel();
  Frames(1);
  EXPECT_EQ(list->OffsetMin().y, shop()._shopListTall[2]);
  // The master pack moved up into the starter pack's place.
  EXPECT_EQ(master.GetComponent<RectTransform>()->AnchoredPosition().y, starterY);
  shop().GetSpecial(ShopManager::MASTER_PACK);
  shop().SetShopPosPannel();
  EXPECT_EQ(list->OffsetMin().y, shop()._shopListTall[3]);
  gm()._s8Plus = false;
  shop().SetShopPosPannel();
  EXPECT_EQ(list->OffsetMin().y, shop()._shopListOther[3]);
}

TEST_F(ShopPurchase, TheFreeDiamondAdvertPaysThirtyAndOnlyWhenWatched) {
  StartShop("decline");
  shop().ClickBuyBtn(15);
  Frames(2);
  EXPECT_EQ(gm().Diamond(), 0.0);
  sdk().SetMode(ScriptedChannelSdk::Mode::Approve);
  shop().ClickBuyBtn(15);
  shop().ClickBuyBtn(15);  // the advert in flight: not asked again
  Frames(2);
  EXPECT_EQ(gm().Diamond(), 30.0);
  EXPECT_EQ(shop()._diaBuyCount, 30);
  EXPECT_FALSE(shop().Payer()) << "watching an advert is no purchase";
  EXPECT_EQ(Calls(ChannelLogKind::Advert), (std::vector<std::string>{"15", "15"}));
}

TEST_F(ShopPurchase, AnswersGivenBeforeQuitAreGrantedAndSavedAndAWaitingOneIsDropped) {
  StartShop("approve");
  shop().ClickBuyBtn(4);  // answered now, delivered at the end of the next frame, which never comes
  engine().Quit();
  EXPECT_EQ(OnDisk().GetDouble("Dia"), 2300.0);
  EXPECT_EQ(OnDisk().GetBool("Pay"), true);

  // The store screen still open at quit is declined: nothing is granted, nothing waits.
  FreshGame("open-at-quit");
  StartShop("desktop");
  shop().ClickBuyBtn(6);
  Frames(1);
  auto* desktop = static_cast<DesktopChannelSdk*>(engine().Service<IChannelSdk>());
  ASSERT_NE(desktop->PendingOffer(), nullptr);
  engine().Quit();
  EXPECT_EQ(desktop->PendingOffer(), nullptr);
  EXPECT_FALSE(PayCallback::GetInstanceCallBack()->PaymentPending());
  EXPECT_EQ(gm().Diamond(), 0.0);
  EXPECT_FALSE(OnDisk().Exists("Pay"));
}

// A payment the channel never answers fails after its time: nothing granted, the player told, and the
// next purchase goes through; a paid answer arriving late still grants what was paid for.
TEST_F(ShopPurchase, AnUnansweredPaymentFailsInTimeAndBlocksNothing) {
  StartShop("none");
  shop().ClickBuyBtn(1);
  popups().TakeRequests();
  Frames(60 * 180 + 2);
  std::vector<int> failures;
  for (const PopupRequest& r : popups().TakeRequests()) {
    if (r.name == "FailPopUp") failures.push_back(r.number);
  }
  EXPECT_EQ(failures, std::vector<int>{FAIL_PURCHASE});
  EXPECT_EQ(gm().Diamond(), 0.0);
  EXPECT_FALSE(PayCallback::GetInstanceCallBack()->PaymentPending());
  // The late answer: the 200 diamonds were paid for.
  sdk().SendPaymentResult("1");
  Frames(1);
  EXPECT_EQ(gm().Diamond(), 200.0);
  sdk().SetMode(ScriptedChannelSdk::Mode::Approve);
  shop().ClickBuyBtn(2);
  Frames(1);
  EXPECT_EQ(gm().Diamond(), 725.0);
  EXPECT_EQ(Calls(ChannelLogKind::Charge), (std::vector<std::string>{"jf0001", "jf0002"}));
}

}  // namespace
}  // namespace anvil::test
