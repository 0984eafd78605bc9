/*
 * These tests check what the shop sells for diamonds and coins: coin packs sized by progress, the
 * goblin's drawn offers, and packs of bags. The pure functions ShopCoinAmount and DrawGoblinOffer
 * are run over tables of worked values, while the ShopItems tests start a game through the shared
 * fixture, set progress or balances directly, and buy through the shop's own methods. Results are
 * read from the live objects first and from the save after a frame has run. Popup requests are
 * drained before a refused purchase, so the last one found belongs to that press.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ShopFixture.h"
#include "board/BigNumberText.h"
#include "board/MainPanels.h"
#include "board/OnEnableCoin.h"
#include "platform/UiButton.h"
#include "combat/Generator.h"
#include "combat/StageManager.h"
#include "persistence/StarTable.h"
#include "platform/TextResources.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "shop/ShopItem.h"
#include "upgrades/CheckPriceColor.h"

namespace anvil::test {
namespace {

// The power is rounded before calculNum multiplies it: chapter 1, stage 10 gives 30 · 1.048^9 ≈
// 45.7, rounded to 46, and 46 · 30 = 1380. The rate is a percentage on top, so 50 turns 1380 into
// 2070.
TEST(ShopCoinAmount, FollowsTheChapterAndItsBestStage) {
  struct Case {
    int chapter, best, rate, calculNum;
    double coins;
  };
  // Worked out by hand from R(1.048^(B + c·m − 1) · 30 · c), B = ((c − 2)(c − 3)/2 + 2c − 3) · 100.
  const std::vector<Case> cases = {
      {1, 0, 0, 1, 29.0},          {1, 10, 0, 30, 1380.0},         {1, 10, 50, 30, 2070.0},
      {2, 5, 0, 1, 9943.0},        {3, 20, 0, 150, 275444585100.0}, {3, 20, 25, 1, 2295371542.0},
      {5, 1, 10, 1, 4.573110785932286e+22}, {8, 100, 0, 600, 2.7454828880343404e+78},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("chapter " + std::to_string(c.chapter) + ", stage " + std::to_string(c.best));
    // The tolerance is relative because the amounts run from 29 to about 1e78, where a fixed one
    // would be either too loose or impossible to meet.
    EXPECT_NEAR(ShopCoinAmount(c.chapter, c.best, c.rate, c.calculNum), c.coins, std::abs(c.coins) * 1e-12);
  }
}

class ShopItems : public ShopFixture {
 protected:
  ShopItem& CoinPack(int i) { return Get<ShopItem>(("Canvas/Panels/ShopPanel/BoostsPage/CoinPack" + std::to_string(i)).c_str()); }
  // Both shops are the same class held in one array: index 0 hands out the packs, index 1 draws
  // the equipment offers.
  GoblineShop& PackShop() { return *shop()._goblineShop[0]; }
  GoblineShop& EquipShop() { return *shop()._goblineShop[1]; }
};

TEST_F(ShopItems, CoinPacksFollowTheProgressAndPayForThemselvesOnce) {
  StartShop("none");
  Get<StageManager>("Main/StageManager")._chapNum = 2;
  // The best stages are indexed from zero, so entry 1 belongs to chapter 2. This must be set
  // before the page opens, since that is when the packs are computed.
  Get<Generator>("Main/Generator")._chapterMaxStage[1] = 5;
  // Opening the shop's coin page recomputes its packs.
  gm().ClickMainBtn(PANEL_SHOP);
  ASSERT_TRUE(Get<Button>("Canvas/Panels/ShopPanel/BoostsTab").Click());
  Frames(1);
  ShopItem& pack = CoinPack(0);
  const double coins = ShopCoinAmount(2, 5, 0, pack._calculNum);
  EXPECT_EQ(pack._monCoin, coins);
  EXPECT_EQ(pack._monCoinText->GetText(), FormatBigNumber(coins));
  // Tinted by whether the diamonds suffice.
  const CheckPriceColor& colours = Get<CheckPriceColor>("Main");
  pack.CheckColor(colours._buyColor, colours._notBuyColor);
  EXPECT_EQ(pack._buyBtnImage->GetColor(), colours._notBuyColor);
  // Exactly the price is given, which tests the boundary of the colour check and lets the purchase
  // leave a balance of zero.
  gm().SetDiamond(pack._price);
  pack.CheckColor(colours._buyColor, colours._notBuyColor);
  EXPECT_EQ(pack._buyBtnImage->GetColor(), colours._buyColor);
  pack.CheckPrice();
  EXPECT_EQ(gm().Diamond(), 0.0);
  EXPECT_EQ(gm().Coin(), coins);
  Frames(1);
  EXPECT_EQ(OnDisk().GetDouble("Coin"), coins);
  EXPECT_EQ(OnDisk().GetDouble("Dia"), 0.0);
  // The test does not call CheckColor again here; the button has to return to the unaffordable
  // colour by itself once the diamonds are spent.
  EXPECT_EQ(pack._buyBtnImage->GetColor(), colours._notBuyColor);
  // Without the diamonds: caution 1, nothing paid.
  popups().TakeRequests();
  pack.CheckPrice();
  EXPECT_EQ(gm().Coin(), coins);
  const auto requests = popups().TakeRequests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().number, CAUTION_NOT_ENOUGH_DIAMONDS);
}

class GoblinOffers : public ::testing::Test {
 protected:
  // The table is loaded on the first call and then shared by later calls, so the cases don't read
  // the data files again.
  static const StarTable& Table() {
    static const StarTable table = StarTable::Load(TextResources(ANVIL_SOURCE_DATA_DIR));
    return table;
  }
};

// Prices count steps up from the lowest candidate, which is the higher of the kind's lowest tier
// and top − 24 for high tiers. Tier 30 over 6 is step 25, so 250 diamonds, or coin · 0.06 · 2^25.
// With top 40 and lowest 1 the candidates end at 16, which is therefore step 1.
TEST_F(GoblinOffers, AreDrawnFromTheStarTableForLowAndHighTiers) {
  struct Case {
    int top, lowest;
    bool diamonds;
    int roll;
    int tier;
    double price;
  };
  const double coin = 1000.0;
  const std::vector<Case> cases = {
      // Low tiers: five candidates; a diamond roll always reaches the first row.
      {5, 1, true, 1, 5, 50.0},
      {5, 1, true, 1000, 5, 50.0},
      {5, 1, false, 70678, 5, coin * 0.06 * 32},
      {5, 1, false, 70679, 4, coin * 0.06 * 16},
      {5, 1, false, 1000000, 1, coin * 0.06 * 2},
      {5, 3, false, 1000000, 3, coin * 0.06 * 2},  // never below the kind's lowest tier
      // High tiers: 25 candidates, from 30 down to 6.
      {30, 6, true, 11, 30, 250.0},
      {30, 6, true, 12, 29, 240.0},
      {30, 6, true, 1000, 21, 160.0},
      {30, 6, false, 11, 30, coin * 0.06 * std::pow(2.0, 25)},
      {30, 6, false, 1000000, 6, coin * 0.06 * 2},
      {40, 1, false, 1000000, 16, coin * 0.06 * 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("top " + std::to_string(c.top) + ", roll " + std::to_string(c.roll));
    const auto offer = DrawGoblinOffer(Table(), c.top, c.lowest, c.diamonds, c.roll, coin);
    ASSERT_TRUE(offer.has_value());
    EXPECT_EQ(offer->tier, c.tier);
    EXPECT_EQ(offer->price, std::nearbyint(c.price));
  }
  // A roll no row reaches, or no candidate at all: no offer.
  EXPECT_FALSE(DrawGoblinOffer(Table(), 5, 1, false, 1000001, coin).has_value());
  // The best tier 3 lies below the lowest tier 5, which leaves nothing to draw from.
  EXPECT_FALSE(DrawGoblinOffer(Table(), 3, 5, true, 1, coin).has_value());
}

TEST_F(ShopItems, TheGoblinShopDrawsSellsAndDropsItsOffer) {
  StartShop("none");
  // With these limits the draw has the 25 candidates 30 down to 6. Diamond rolls stop at tier 21,
  // hence the narrower range asserted in the loop.
  equip(1)._maxMakeTearLevel = 30;
  equip(1)._defaultTearLevel = 6;
  GoblineShop& g = EquipShop();
  std::set<int> tiers;
  for (int i = 0; i < 300; ++i) {
    g.GoblineItems(true, true, 1);
    ASSERT_EQ(g.typeNum, 1);
    ASSERT_GE(g._makeTear, 21);
    ASSERT_LE(g._makeTear, 30);
    ASSERT_EQ(g._price, (g._makeTear - 6 + 1) * 10.0);
    tiers.insert(g._makeTear);
  }
  EXPECT_GT(tiers.size(), 3u);
  // Bought for diamonds: the bag lands on its kind's tab, once; further taps do nothing until a reset.
  g.GoblineItems(true, true, 1);
  // The dearest diamond offer here costs 250, so 1000 covers whatever was drawn.
  gm().SetDiamond(1000.0);
  const int tier = g._makeTear;
  const double price = g._price;
  g.ClickBuyItemDia();
  EXPECT_TRUE(g.Bought());
  EXPECT_EQ(gm().Diamond(), 1000.0 - price);
  EXPECT_EQ(Bags(1), std::vector<int>{tier});
  g.ClickBuyItemDia();
  g.ClickBuyItemCoin();
  EXPECT_EQ(gm().Diamond(), 1000.0 - price);
  EXPECT_EQ(Bags(1).size(), 1u);
  Frames(1);
  // The leading digit of the key is the tab the bag landed on.
  EXPECT_EQ(OnDisk().GetInt("1GoFLv0"), tier);
  EXPECT_EQ(OnDisk().GetDouble("Dia"), 1000.0 - price);
  g.Init(false, true, true);
  EXPECT_FALSE(g.Bought());
  // Without the coins: the goblin's caution 0.
  g.GoblineItems(false, true, 1);
  gm().SetCoin(0.0);
  gm()._totalCoin = 100.0;
  g.GoblineItems(false, true, 1);
  popups().TakeRequests();
  g.ClickBuyItemCoin();
  EXPECT_FALSE(g.Bought());
  const auto requests = popups().TakeRequests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().name, "GoblineCautionPopUp");
  EXPECT_EQ(requests.back().number, CAUTION_NOT_ENOUGH_COINS);
}

TEST_F(ShopItems, TheEquipmentOfferIsTierTenOrOneBelowTheBest) {
  StartShop("none");
  equip(2)._maxMakeTearLevel = 23;
  // The flag picks the rule: true gives the fixed tier 10, false gives one below the best, here 23
  // − 1 = 22.
  EquipShop().GoblineEquipItemMoney(true, 2);
  EXPECT_EQ(EquipShop()._makeTear, 10);
  EquipShop().GoblineEquipItemMoney(false, 2);
  EXPECT_EQ(EquipShop()._makeTear, 22);
  EXPECT_EQ(EquipShop().typeNum, 2);
}

TEST_F(ShopItems, GoblinPacksDropThreeBagsOfTheirTier) {
  struct Case {
    int item;
    int tier;
  };
  StartShop("none");
  for (const Case& c : {Case{0, 10}, Case{2, 17}, Case{3, 25}, Case{4, 33}}) {
    PackShop().GetShopItem(c.item);
    // Bags accumulate from one pack to the next, so the newest is at the back of each tab.
    for (int tab = 0; tab < 3; ++tab) EXPECT_EQ(Bags(tab).back(), c.tier) << c.item;
    EXPECT_TRUE(Bags(3).empty());
  }
  PackShop().GetShopSpecialItem();
  for (int tab = 0; tab < 3; ++tab) EXPECT_EQ(Bags(tab).back(), GoblineShop::MASTER_BAG_TIER);
  PackShop().GetShopItem(7);  // not an offer: nothing
  // Four packs and the special one put five bags on this tab; a sixth would mean the unknown item
  // 7 had granted something.
  EXPECT_EQ(Bags(0).size(), 5u);
}

}  // namespace
}  // namespace anvil::test
