// What the playing bots do with diamonds: weigh a diamond row against a coin row, open the artifact chest
// with what they do not save, and keep the automatic forge and merge on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sim/Campaign.h"
#include "app/sim/CasualPolicy.h"
#include "platform/SaveFileStore.h"
#include "board/GameManager.h"
#include "tests/TestFolder.h"
#include "upgrades/ArtifactManager.h"
#include "upgrades/Artifacts.h"
#include "upgrades/Upgrade_Auto.h"
#include "upgrades/UpgradeCurrency.h"
#include "upgrades/WarriorUpgrade.h"
#include "upgrades/WarriorUpgrade_SpeedMakeStar.h"

namespace anvil {
namespace {

SimOptions OneSession(const std::string& policy, int minutes, bool adverts = false) {
  SimOptions options;
  options.days = 1;
  options.sessionsPerDay = 1;
  options.sessionMinutes = minutes;
  options.policy = policy;
  options.adverts = adverts;
  options.tablesDir = ANVIL_SOURCE_DATA_DIR;
  return options;
}

UpgradeRow* RowOf(Hands& hands, const std::string& key) {
  for (const UpgradeRow& row : hands.UpgradeRows()) {
    if (row.key == key) return const_cast<UpgradeRow*>(&row);
  }
  return nullptr;
}

int ArtifactLevels(Hands& hands) {
  int levels = 0;
  if (GameObject* holder = hands.Find("ArtifactManager")) {
    for (Artifact_03* artifact : holder->GetComponent<ArtifactManager>()->_artifacts) levels += artifact->_curLevel;
  }
  return levels;
}

// Levels of the rows of `currency` above those a new player has.
int LevelsBought(Hands& hands, UpgradeCurrency currency, const std::vector<int>& start) {
  int levels = 0;
  for (size_t i = 0; i < hands.UpgradeRows().size(); ++i) {
    const UpgradeRow& row = hands.UpgradeRows()[i];
    if (row.row->Currency() == currency) levels += row.row->_curLevel - start[i];
  }
  return levels;
}

std::vector<int> Levels(Hands& hands) {
  std::vector<int> levels;
  for (const UpgradeRow& row : hands.UpgradeRows()) levels.push_back(row.row->_curLevel);
  return levels;
}

TEST(SimDiamondIncome, CountsTheRisesOfTheLastDayAndNotWhatWasSpent) {
  struct Step {
    double balance;
    double day;
    bool spent;        // the balance after a purchase
    double lastDay;    // the income of the last day after this step
  };
  const std::vector<Step> steps = {
      {10, 0.0, false, 0},   // the first look sees a balance, not income
      {25, 0.5, false, 15},  // 15 came in
      {5, 0.55, true, 15},   // 20 were spent
      {5, 0.6, false, 15},
      {30, 1.2, false, 40},  // 25 more; the day reaches back to the first look
      {30, 2.0, false, 25},  // the rises before day 1.0 have left the day
      {30, 3.5, false, 0},
  };
  DiamondIncome income;
  for (const Step& s : steps) {
    if (s.spent) {
      income.Spent(s.balance);
    } else {
      income.Note(s.balance, s.day);
    }
    EXPECT_DOUBLE_EQ(income.LastDay(s.day), s.lastDay) << "day " << s.day;
  }
}

// With both balances able to pay, a player buys diamond rows too, not only when the coins run short.
TEST(SimDiamondHabits, ThePlayingPoliciesSpendDiamondsWhileCoinsStillPay) {
  for (const char* policy : {"casual", "greedy"}) {
    SCOPED_TRACE(policy);
    Campaign campaign(OneSession(policy, 4), 3, test::FreshTestFolder(std::string("sim-weigh-") + policy));
    Hands& hands = campaign.GetHands();
    const std::vector<int> start = Levels(hands);
    Gain(&hands.Manager(), UpgradeCurrency::Coin, 1e12);
    Gain(&hands.Manager(), UpgradeCurrency::Diamond, 400.0);
    campaign.Play([](const PlayMinute&) {});
    EXPECT_GT(LevelsBought(hands, UpgradeCurrency::Diamond, start), 0);
    EXPECT_GT(LevelsBought(hands, UpgradeCurrency::Coin, start), 0);
  }
}

// The casual player's habits, each called as its turn would call it.
class CasualHabits : public CasualPolicy {
 public:
  using Policy::OpenChest;
  using Policy::SpareDiamonds;
};

// Diamonds no row waits for go into the artifact chest; while a diamond row is affordable it is bought
// first, and none go into the chest.
TEST(SimDiamondHabits, SpareDiamondsOpenTheArtifactChest) {
  for (const bool rowsAtTop : {true, false}) {
    SCOPED_TRACE(rowsAtTop ? "every diamond row at its top" : "a new player's rows");
    const std::filesystem::path folder = test::FreshTestFolder(std::string("sim-chest-") + (rowsAtTop ? "top" : "new"));
    {
      FakeClock disk(CampaignStart());
      SaveFileStore store(folder, &disk);
      ASSERT_TRUE(store.Write("Save.txt?tag=PFir", true).ok());  // past the first-play guide
      ASSERT_TRUE(store.Flush().ok());
    }
    SessionOptions session;
    session.saveDir = folder;
    session.tablesDir = ANVIL_SOURCE_DATA_DIR;
    session.now = CampaignStart();
    GameSession game(session);
    game.Start();
    game.Frames(1);
    Hands hands(game);
    CasualHabits player;
    player.StartSession(hands, 600.0);
    for (const UpgradeRow& row : hands.UpgradeRows()) {
      if (!rowsAtTop || row.row->Currency() != UpgradeCurrency::Diamond) continue;
      // The meteor shower has no top: once bought it is locked for an hour.
      if (auto* meteor = dynamic_cast<WarriorUpgrade_SpeedMakeStar*>(row.row)) {
        meteor->_delayTime = 3600.0f;
      } else {
        row.row->SetLevel(row.row->MaxLevel());
      }
    }
    Gain(&hands.Manager(), UpgradeCurrency::Diamond, 100.0);
    EXPECT_DOUBLE_EQ(player.SpareDiamonds(hands), rowsAtTop ? 100.0 : 0.0);
    EXPECT_EQ(player.OpenChest(hands), rowsAtTop);
    const long long chests = player.Tally().chestsOpened;
    EXPECT_EQ(chests, rowsAtTop ? 6 : 0);
    EXPECT_EQ(ArtifactLevels(hands), chests) << "each chest raised one artifact";
    EXPECT_DOUBLE_EQ(hands.Manager().Diamond(), 100.0 - 15.0 * static_cast<double>(chests));
    EXPECT_EQ(hands.OpenPanel(), -1) << "the artifact panel was closed again";
  }
}

TEST(SimDiamondHabits, AnAutomaticTimerSwitchedOffIsSwitchedOnAgain) {
  for (const char* policy : {"casual", "greedy"}) {
    for (const char* key : {"Up16", "Up17"}) {
      SCOPED_TRACE(std::string(policy) + " " + key);
      Campaign campaign(OneSession(policy, 3), 3, test::FreshTestFolder(std::string("sim-auto-") + policy + key));
      Hands& hands = campaign.GetHands();
      UpgradeRow* row = RowOf(hands, key);
      ASSERT_NE(row, nullptr);
      auto* automatic = dynamic_cast<Upgrade_Auto*>(row->row);
      ASSERT_NE(automatic, nullptr);
      automatic->SetLevel(1);
      automatic->ClickOnOffBtn();
      ASSERT_FALSE(automatic->_on);
      campaign.Play([](const PlayMinute&) {});
      EXPECT_TRUE(automatic->_on);
    }
  }
}

}  // namespace
}  // namespace anvil
