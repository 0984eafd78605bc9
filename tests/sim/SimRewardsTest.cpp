// The reward layer as each player meets it: two stars dropped together open the gift cards, the offline
// earnings come with the slot machine, and the stork and the goblin fly over the strip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sim/Campaign.h"
#include "board/EquipStar.h"
#include "board/GameManager.h"
#include "board/MouseEventEquip.h"
#include "board/ObjectPool.h"
#include "rewards/GiftCardView.h"
#include "rewards/SlotMachineView.h"
#include "tests/TestFolder.h"
#include "ui/PopUpManager.h"
#include "upgrades/WarriorUpgrade_OffAddCoin.h"

namespace anvil {
namespace {

struct RewardCase {
  const char* policy;
  bool adverts;
  bool higherCard;  // takes the gift card two tiers higher, for its advert
  bool spins;       // plays the slot machine and collects with its advert
  bool tapsFlyers;
};

// Which gift card a player took: the take button's card and the card turned first.
class TakeWatcher : public HandsObserver {
 public:
  explicit TakeWatcher(GiftCardView& view) : view_(view) {}
  void BeforePress(GameObject& button) override {
    const std::string& name = button.Name();
    if (name == "TakeBtn0" || name == "TakeBtn1") takes.push_back(name.back() - '0' != view_.firstNum);
  }
  // For each take, true when it was the higher card.
  std::vector<bool> takes;

 private:
  GiftCardView& view_;
};

class SimRewardHabits : public ::testing::TestWithParam<RewardCase> {};

TEST_P(SimRewardHabits, TakeWhatThePlayerWould) {
  const RewardCase c = GetParam();
  SimOptions options;
  options.days = 1;
  options.sessionsPerDay = 1;
  options.sessionMinutes = 3;
  options.policy = c.policy;
  options.adverts = c.adverts;
  options.tablesDir = ANVIL_SOURCE_DATA_DIR;
  Campaign campaign(options, 5, test::FreshTestFolder(std::string("sim-rewards-") + c.policy));
  Hands& hands = campaign.GetHands();
  GameManager& gm = hands.Manager();

  // Two stars on the weapon tab.
  for (float x : {-2.0f, 2.0f}) {
    GameObject* star = CObjectPool::current->GetObject(*gm._equipStar->_objects[0]);
    ASSERT_NE(star, nullptr);
    star->SetParent(gm._tapForder[KIND_WEAPON]);
    star->SetPosition({x, -3.0f});
    star->SetActive(true);
    auto* piece = star->GetComponent<MouseEventEquip>();
    piece->pocketNum = gm._curPocket;
    piece->SetHome({x, -3.0f});
  }
  // Offline earnings waiting, as after a night away.
  GameObject* offlinePopup = hands.Find("OffLineRewardPopUp");
  ASSERT_NE(offlinePopup, nullptr);
  auto* slot = offlinePopup->Find("Plate/SlotMachine")->GetComponent<SlotMachineView>();
  WarriorUpgrade_OffAddCoin* offline = nullptr;
  for (const UpgradeRow& row : hands.UpgradeRows()) {
    if (auto* o = dynamic_cast<WarriorUpgrade_OffAddCoin*>(row.row)) offline = o;
  }
  ASSERT_NE(offline, nullptr);
  offline->_totalCoin = 1000.0;
  hands.Popups().OffLineRewardPopUp("1000", 1000.0);

  auto* view = hands.Find("GiftCardViewPop")->GetComponent<GiftCardView>();
  TakeWatcher watcher(*view);
  hands.SetObserver(&watcher);
  std::vector<PlayMinute> rows;
  campaign.Play([&rows](const PlayMinute& r) { rows.push_back(r); });
  const PlayTally& tally = campaign.GetPolicy().Tally();

  // The stars became a gift, through the card the player would take.
  ASSERT_GE(tally.giftCards, 1);
  ASSERT_FALSE(watcher.takes.empty());
  EXPECT_EQ(watcher.takes.front(), c.higherCard);
  // The offline earnings were paid once, through the slot machine or the popup's own buttons.
  EXPECT_DOUBLE_EQ(offline->_totalCoin, 0.0);
  EXPECT_FALSE(offlinePopup->ActiveSelf());
  EXPECT_EQ(tally.slotSpins, c.spins ? 1 : 0);
  EXPECT_EQ(slot->Paid(), c.spins);
  if (c.spins) {
    EXPECT_GE(slot->Multiplier(), 15);
  }
  EXPECT_EQ(tally.flyersTapped > 0, c.tapsFlyers);
  EXPECT_EQ(rows.back().advertsWatched > 0, c.adverts);
}

INSTANTIATE_TEST_SUITE_P(Players, SimRewardHabits,
                         ::testing::Values(RewardCase{"casual", false, false, false, false},
                                           RewardCase{"greedy", false, false, false, true},
                                           RewardCase{"greedy", true, true, true, true}),
                         [](const auto& info) {
                           return std::string(info.param.policy) + (info.param.adverts ? "WithAdverts" : "");
                         });

}  // namespace
}  // namespace anvil
