#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "UpgradeHelpers.h"
#include "upgrades/UpgradeCurrency.h"
#include "board/MainPanels.h"
#include "upgrades/WarriorUpgrade_Int.h"

namespace anvil::test {
namespace {

using Logged = std::vector<std::pair<std::string, std::string>>;

class UpgradePurchase : public UpgradeFixture {};

// Every kind of attempt at a row: what it pays, what it logs, which popup it opens.
TEST_F(UpgradePurchase, EachAttemptPaysLogsAndRefusesAsItsRowDoes) {
  enum class Attempt { Buy, Free };
  struct Case {
    const char* name;
    const char* key;
    double coins, diamonds;
    int level;  // the row's level before the attempt
    Attempt press;
    int levelAfter;
    double coinsAfter, diamondsAfter;
    Logged events;
    std::vector<std::pair<std::string, int>> popups;
  };
  const std::vector<Case> cases = {
      {"coin row bought", "Up0", 100, 0, 0, Attempt::Buy, 1, 90, 0, {{"Rapid_production", "1"}}, {}},
      {"diamond row bought", "Up5", 0, 25, 1, Attempt::Buy, 2, 0, 5, {{"Super_synthesis", "2"}}, {}},
      {"warrior level logs before its texts, with the new level", "WUp0", 10, 0, 0, Attempt::Buy, 1, 0, 0,
       {{"player_up", "1"}}, {}},
      {"free level pays and logs nothing", "WUp10", 3, 0, 4, Attempt::Free, 5, 3, 0, {}, {}},
      {"at the maximum nothing happens", "WUp14", 0, 1e6, 3, Attempt::Buy, 3, 0, 1e6, {}, {}},
      {"short of coins with an advert offer", "WUp10", 0, 0, 0, Attempt::Buy, 0, 0, 0, {{"player_Crit", "0"}},
       {{"AdsUpLevel", 82}}},
      {"short of coins without one", "Up1", 5, 0, 0, Attempt::Buy, 0, 5, 0, {{"Mass_production", "0"}},
       {{"CautionPopUp", CAUTION_NOT_ENOUGH_COINS}}},
      {"the warrior level logs no failure", "WUp0", 0, 0, 0, Attempt::Buy, 0, 0, 0, {}, {{"AdsUpLevel", 80}}},
      {"short of diamonds still logs the unchanged level", "Up13", 0, 10, 1, Attempt::Buy, 1, 0, 10,
       {{"NewShield_up", "1"}}, {{"CautionPopUp", CAUTION_NOT_ENOUGH_DIAMONDS}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshGame(c.key);
    StartWith(c.coins, c.diamonds);
    WarriorUpgrade& row = Row(c.key);
    if (c.level > 0) row.SetLevel(c.level);
    Frames(1);
    Forget();
    if (c.press == Attempt::Free) {
      row.FreeUpLevel();
    } else if (!Buy(c.key)) {
      // A button that cannot be pressed (the row at its maximum): the row itself refuses too.
      EXPECT_EQ(c.levelAfter, c.level);
      row.CheckPrice();
    }
    EXPECT_EQ(row._curLevel, c.levelAfter);
    EXPECT_DOUBLE_EQ(gm().Coin(), c.coinsAfter);
    EXPECT_DOUBLE_EQ(gm().Diamond(), c.diamondsAfter);
    EXPECT_EQ(Events(), c.events);
    std::vector<std::pair<std::string, int>> asked;
    for (const PopupRequest& r : Requests()) asked.emplace_back(r.name, r.number);
    EXPECT_EQ(asked, c.popups);
    Frames(1);
    const SaveData disk = OnDisk();
    if (c.levelAfter != c.level) {
      EXPECT_EQ(disk.GetInt(row.SaveKey()), c.levelAfter);
      // The balance saved is the one of the currency the row paid.
      const bool coins = row.Currency() == UpgradeCurrency::Coin;
      EXPECT_EQ(disk.GetDouble(coins ? "Coin" : "Dia"), coins ? c.coinsAfter : c.diamondsAfter);
    }
  }
}

// Bought in order: the balance and its text first, then the level, the texts and the next price, the figure,
// every row's colour and mark, the save.
TEST_F(UpgradePurchase, APurchaseRefreshesTheBalanceTheRowAndEveryOtherRow) {
  StartWith(15, 0);
  // Both coin rows of the forge cost 10 now.
  EXPECT_EQ(BuyColour("Up1"), Colours()._buyColor);
  EXPECT_TRUE(Object("Up1BuyBtn").Find("Mark")->ActiveSelf());
  ASSERT_TRUE(Buy("Up0"));
  EXPECT_EQ(gm()._coinText->GetText(), "5");
  EXPECT_EQ(TextOf("Canvas/Panels/ForgeUpgradePanel/Rows/Up0/Level").GetText(), "1");
  EXPECT_EQ(TextOf("Canvas/Panels/ForgeUpgradePanel/Rows/Up0/Up0BuyBtn/Price").GetText(), "17");
  EXPECT_EQ(TextOf("Canvas/Panels/ForgeUpgradePanel/Rows/Up0/Controls/Cur").GetText(), "6.95s");
  EXPECT_EQ(TextOf("Canvas/Panels/ForgeUpgradePanel/Rows/Up0/Controls/Next").GetText(), "6.9s");
  EXPECT_FLOAT_EQ(gm()._defaultMakeTime, 6.95f);
  EXPECT_FLOAT_EQ(gm()._makeTime, 6.95f);
  // The other coin row can no longer be paid: its button and mark follow at once.
  EXPECT_EQ(BuyColour("Up1"), Colours()._notBuyColor);
  EXPECT_EQ(BuyColour("Up0"), Colours()._notBuyColor);
  EXPECT_FALSE(Object("Up1BuyBtn").Find("Mark")->ActiveSelf());
  // Diamond rows compare with the diamonds, not the coins.
  EXPECT_EQ(BuyColour("Up5"), Colours()._notBuyColor);
  gm().SetDiamond(10);
  gm().GetItem(1);
  EXPECT_EQ(BuyColour("Up5"), Colours()._buyColor);
  EXPECT_TRUE(Object("Up5BuyBtn").Find("Mark")->ActiveSelf());
  Frames(1);
  EXPECT_EQ(OnDisk().GetInt("Up0"), 1);
}

TEST_F(UpgradePurchase, ARowAtItsMaximumShowsMaxAndCannotBePressed) {
  StartWith(0, 1e6);
  WarriorUpgrade& row = Row("WUp14");
  row.SetLevel(3);
  EXPECT_TRUE(row._isMax);
  EXPECT_EQ(TextOf("Canvas/Panels/WarriorUpgradePanel/Rows/WUp14/WUp14BuyBtn/Price").GetText(), "Max");
  EXPECT_FALSE(Object("WUp14BuyBtn").GetComponent<Button>()->Interactable());
  EXPECT_FALSE(TextOf("Canvas/Panels/WarriorUpgradePanel/Rows/WUp14/Controls/Cur").Enabled());
  EXPECT_EQ(TextOf("Canvas/Panels/WarriorUpgradePanel/Rows/WUp14/Controls/Next").GetText(), "45%");
  gm().GetItem(1);
  EXPECT_FALSE(Object("WUp14BuyBtn").Find("Mark")->ActiveSelf());
  EXPECT_EQ(BuyColour("WUp14"), Colours()._notBuyColor);
  row.FreeUpLevel();
  EXPECT_EQ(row._curLevel, 3);
}

}  // namespace
}  // namespace anvil::test
