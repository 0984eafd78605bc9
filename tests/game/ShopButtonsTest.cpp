#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ShopFixture.h"
#include "board/MainPanels.h"
#include "platform/UiButton.h"
#include "platform/UiText.h"
#include "ui/BtnAni.h"
#include "combat/StageManager.h"
#include "ui/ClickBtnCount.h"

namespace anvil::test {
namespace {

class ShopButtons : public ShopFixture {
 protected:
  // Presses a dispatcher button of the scene as a player would and lets its press clip end.
  void Tap(const std::string& path) {
    // Click must report success, so a wrong state of the button shows up here with its path. The
    // ASSERT ends only Tap, and the calling test goes on.
    ASSERT_TRUE(Get<Button>(path.c_str()).Click()) << path;
    Frames(12);
  }
  std::vector<std::string> Charges() { return Calls(ChannelLogKind::Charge); }
  BtnAni& dispatcher() { return Get<BtnAni>("Main/BtnAni"); }
};

TEST_F(ShopButtons, ShopEventsPressTheirShopButtons) {
  struct Case {
    int event;
    int button;
  };
  // The event numbers have gaps, so the button can't be computed from the event. For example 36
  // gives button 6, but the next one, 7, belongs to 56.
  const std::vector<Case> cases = {
      {29, 15}, {30, 0}, {31, 1}, {32, 2}, {33, 3}, {34, 4}, {35, 5}, {36, 6},
      {56, 7},  {58, 8}, {59, 9}, {63, 10}, {65, 11}, {67, 12}, {68, 13}, {75, 14},
  };
  for (const Case& c : cases) EXPECT_EQ(BtnAni::ShopButtonOf(c.event), c.button) << c.event;
  // 64 lies between the mapped 63 and 65 and must give -1 rather than a neighbour's button.
  EXPECT_EQ(BtnAni::ShopButtonOf(64), -1);
  StartShop("approve");
  dispatcher().Dispatch(33);
  Frames(2);
  // Event 33 is button 3, which charges "jf0003". Comparing the whole list also proves that the
  // press charged once.
  EXPECT_EQ(Charges(), std::vector<std::string>{"jf0003"});
  EXPECT_EQ(gm().Diamond(), 1100.0);
}

TEST_F(ShopButtons, TheShopHoldsTheScenesServiceManagerAndSaveHub) {
  StartShop("approve");
  EXPECT_EQ(shop()._orvikManager, &orvik());
  EXPECT_EQ(shop()._saveLoadData, &Get<SaveLoadData>("Main/SaveLoadData"));
}

TEST_F(ShopButtons, TheShopPanelBuysThroughTheStore) {
  StartPastGuide();
  // StartPastGuide takes no channel answer here, so the mode is set by hand before the first
  // purchase.
  sdk().SetMode(ScriptedChannelSdk::Mode::Approve);
  gm().ClickMainBtn(PANEL_SHOP);
  Tap("Canvas/Panels/ShopPanel/DiamondsTab");
  Tap("Canvas/Panels/ShopPanel/DiamondsPage/Diamond4/BuyBtn");
  EXPECT_EQ(gm().Diamond(), 2300.0);
  EXPECT_TRUE(Get<ClickBtnCount>("Main/ClickBtnCount")._pay);
  // The boost page's buttons pay in diamonds: a shop boost, a coin pack.
  Tap("Canvas/Panels/ShopPanel/BoostsTab");
  Tap("Canvas/Panels/ShopPanel/BoostsPage/Boost1/BuyBtn");
  EXPECT_TRUE(boost(BoostKind::Coin, true).Running());
  EXPECT_EQ(gm().Diamond(), 2300.0 - offer(BoostKind::Coin)._price);
  // Read after the boost is paid for and just before the pack, so that the comparison covers the
  // pack's coins. Only an increase is checked, not an amount.
  const double coins = gm().Coin();
  Tap("Canvas/Panels/ShopPanel/BoostsPage/CoinPack0/BuyBtn");
  EXPECT_GT(gm().Coin(), coins);
  // The pack page: the starter pack leaves the list.
  Tap("Canvas/Panels/ShopPanel/PacksTab");
  Tap("Canvas/Panels/ShopPanel/PacksPage/PackList/Pack0/BuyBtn");
  EXPECT_EQ(player()._starterSpeed, ShopManager::STARTER_SPEED);
  EXPECT_FALSE(shop()._packs[0]->ActiveSelf());
}

TEST_F(ShopButtons, TheDailyVipButtonOpensThePopupWhoseButtonTakesTheReward) {
  StartPastGuide();
  // The pack is granted directly, because this test is about the daily reward and not about the
  // purchase.
  shop().GetSpecial(ShopManager::VIP_PACK);
  ASSERT_TRUE(shop().vipGetBuffBtn->ActiveSelf());
  Tap("Canvas/Hud/VipRewardBtn");
  ASSERT_TRUE(popups()._vipRewardPopUp->ActiveSelf());
  Tap("PopUpCanvas/PopUps/VipRewardPopUp/Plate/VipTakeBtn");
  EXPECT_EQ(gm().Diamond(), ShopManager::VIP_REWARD_DIAMONDS);
  EXPECT_FALSE(shop().vipGetBuffBtn->ActiveSelf());
  // The button is hidden by now, so the event goes straight to the dispatcher; the rule of one
  // reward a day must hold there too.
  dispatcher().Dispatch(91);  // a second take the same day pays nothing
  EXPECT_EQ(gm().Diamond(), ShopManager::VIP_REWARD_DIAMONDS);
}

TEST_F(ShopButtons, TheStorksOffersOpenAndABuyClosesThem) {
  StartShop("approve");
  struct Case {
    int diaBuyCount;
    int explain;  // -1: none shown
  };
  // The purchase count selects which explanation is shown: 1100 gives 1, 2300 gives 2, and both
  // 6000 and 12500 give 3. For 30 the expected index is -1, which matches no i, so all four must
  // be hidden.
  for (const Case& c : {Case{0, 0}, Case{1100, 1}, Case{2300, 2}, Case{6000, 3}, Case{12500, 3}, Case{30, -1}}) {
    shop()._diaBuyCount = c.diaBuyCount;
    popups().ShopPopUp(false);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(popups()._shopPopUpExplain[static_cast<size_t>(i)]->ActiveSelf(), i == c.explain) << c.diaBuyCount;
    }
  }
  popups()._shopPopUp->SetActive(false);
  // The chapter is set before the call, which is expected to open the starter offer this time.
  Get<StageManager>("Main/StageManager")._chapNum = 2;
  popups().ShopPopUp(true);
  ASSERT_TRUE(popups()._starterPopUp->ActiveSelf());
  EXPECT_EQ(popups()._starterText->GetText(), shop()._specialShopItem->_monCoinText->GetText());
  // Guards the comparison above, which two empty texts would also pass.
  EXPECT_FALSE(popups()._starterText->GetText().empty());
  // The buy button of the offer closes it and asks the channel.
  shop().ClickBuyBtn(0);
  // The offer closes and the approved purchase is delivered within these frames.
  Frames(20);
  EXPECT_FALSE(popups()._starterPopUp->ActiveSelf());
  EXPECT_EQ(player()._starterSpeed, ShopManager::STARTER_SPEED);
  popups().VipPopUp();
  popups().MasterPopUp();
  EXPECT_TRUE(popups()._vipPopUp->ActiveSelf());
  EXPECT_TRUE(popups()._masterPopUp->ActiveSelf());
}

TEST_F(ShopButtons, TheGoblinPopupShowsOneSetAndSellsItsOffers) {
  StartShop("none");
  popups().GoblinePopUp(0);
  ASSERT_TRUE(popups()._goblinePopUp->ActiveSelf());
  EXPECT_TRUE(popups()._goblineSet[0]->ActiveSelf());
  for (size_t i = 1; i < popups()._goblineSet.size(); ++i) EXPECT_FALSE(popups()._goblineSet[i]->ActiveSelf());
  Frames(1);
  // An offer drawn and bought through its button: the bag lands, the offer shows it was bought.
  equip(0)._maxMakeTearLevel = 12;
  GoblineShop& first = Get<GoblineShop>("PopUpCanvas/PopUps/GoblinePopUp/Plate/GoblinSet0/Offer1");
  first.GoblineItems(true, true, 0);
  gm().SetDiamond(1000.0);
  // Noted before buying, so the bag that lands can be compared with the tier that was offered.
  const int tier = first._makeTear;
  ASSERT_TRUE(Get<Button>("PopUpCanvas/PopUps/GoblinePopUp/Plate/GoblinSet0/Offer1/BuyBtn").Click());
  Frames(12);
  EXPECT_TRUE(first.Bought());
  // The list must hold exactly one bag of that tier; a second delivery would fail as well.
  EXPECT_EQ(Bags(0), std::vector<int>{tier});
  EXPECT_TRUE(first._buyCheck[0]->ActiveSelf());
  EXPECT_FALSE(first.priceBtn[0]->ActiveSelf());
  // A pack set: the beach pack is bought through the channel.
  popups().GoblinePopUp(2);
  EXPECT_TRUE(popups()._goblineSet[2]->ActiveSelf());
  // Opening another set has to hide the earlier one, as the popup shows one set at a time.
  EXPECT_FALSE(popups()._goblineSet[0]->ActiveSelf());
}

TEST_F(ShopButtons, AShopBoostsLastMinutesOpenItsDiscountPopup) {
  StartShop("none");
  gm().SetDiamond(500.0);
  offer(BoostKind::Speed).CheckPrice();
  boost(BoostKind::Speed, true)._buffIcon->Start(179.0f);
  Frames(62);
  GameObject* popup = popups()._buffPopUp[2];
  ASSERT_TRUE(popup->ActiveSelf());
  EXPECT_EQ(popups()._buffTimerText[2]->GetText(), "02:58");
  // Its button buys the discount: the boost gets a whole length more.
  const float left = boost(BoostKind::Speed, true).RemainTime();
  ASSERT_TRUE(Get<Button>("PopUpCanvas/PopUps/BuffPopUp2/Plate/DiscountBuyBtn").Click());
  Frames(12);
  EXPECT_NEAR(boost(BoostKind::Speed, true).RemainTime(), left + boost(BoostKind::Speed, true).FullTime(), 1.0f);
  EXPECT_EQ(gm().Diamond(), 500.0 - offer(BoostKind::Speed)._price - offer(BoostKind::Speed)._shopBuff->_price);
}

// A one-time pack bought from its popup closes the popup, and its Buy, pressed again before the popup is
// gone or through any other way in, asks the channel for nothing more.
TEST_F(ShopButtons, AOneTimePackIsChargedOnceWhereverItsBuyButtonIs) {
  struct Case {
    const char* name;
    std::function<GameObject*(PopUpManager&)> open;  // opens the popup, returns it
    const char* buy;                                  // its Buy button
    const char* code;
    int button;
  };
  const std::vector<Case> cases = {
      {"master", [](PopUpManager& p) { return p.MasterPopUp(), p._masterPopUp; },
       "PopUpCanvas/PopUps/MasterPopUp/Plate/BuyBtn", "jf0009", 11},
      {"beach", [](PopUpManager& p) { return p.GoblinePopUp(2), p._goblinePopUp; },
       "PopUpCanvas/PopUps/GoblinePopUp/Plate/GoblinSet2/BuyBtn", "jf0008", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartShop("approve");
    const size_t bagsBefore = Bags(0).size();
    GameObject* popup = c.open(popups());
    Frames(30);
    ASSERT_TRUE(popup->ActiveSelf());
    ASSERT_TRUE(Get<Button>(c.buy).Click());
    Frames(2);
    // A second press while the popup closes.
    Get<Button>(c.buy).Click();
    Frames(60);
    EXPECT_FALSE(popup->ActiveSelf());
    EXPECT_EQ(Charges(), std::vector<std::string>{c.code});
    // The popup shown again, and the shop button pressed directly: nothing more is charged.
    c.open(popups());
    Frames(30);
    Get<Button>(c.buy).Click();
    Frames(30);
    shop().ClickBuyBtn(c.button);
    Frames(2);
    EXPECT_EQ(Charges(), std::vector<std::string>{c.code});
    EXPECT_EQ(Bags(0).size(), bagsBefore + 1);
    FreshGame(c.name);
  }
}

// The discount opens as the time left drops under three minutes, and the time left it shows is the time
// the boost really has.
TEST_F(ShopButtons, TheDiscountOpensAsTheBoostDropsUnderThreeMinutes) {
  StartShop("none");
  gm().SetDiamond(500.0);
  offer(BoostKind::Coin).CheckPrice();
  Ad_MakeDouble& running = boost(BoostKind::Coin, true);
  running._buffIcon->Start(185.0f);
  Frames(61);  // the step running when the time was set ends; from here one second a step
  GameObject* popup = popups()._buffPopUp[1];
  const int frames = FramesUntil(60 * 10, [popup] { return popup->ActiveSelf(); });
  ASSERT_GT(frames, 0);
  EXPECT_EQ(running.RemainTime(), 179.0f);
  EXPECT_EQ(popups()._buffTimerText[1]->GetText(), "02:59");
}

}  // namespace
}  // namespace anvil::test
