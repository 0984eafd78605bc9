// The bots play the real game through a finger only: they never do what a player could not, they do
// what their policy says, and a seed always plays out the same way.
#include <gtest/gtest.h>

#include <set>

#include "app/session/GameSession.h"
#include "app/sim/Campaign.h"
#include "upgrades/WarriorUpgrade_Level.h"
#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "board/MouseEventEquip.h"
#include "tests/TestFolder.h"
#include "platform/SaveFileStore.h"
#include "ui/CautionPopups.h"
#include "ui/SceneNames.h"
#include "upgrades/WarriorUpgrade.h"

namespace anvil {
namespace {

SimOptions ShortCampaign(const std::string& policy, int sessions = 2, int minutes = 4, bool adverts = false) {
  SimOptions options;
  options.adverts = adverts;
  options.days = 1;
  options.sessionsPerDay = sessions;
  options.sessionMinutes = minutes;
  options.policy = policy;
  options.tablesDir = ANVIL_SOURCE_DATA_DIR;
  return options;
}

// Checks every gesture against what the game shows at that moment.
class Auditor : public HandsObserver {
 public:
  Auditor(Hands& hands, bool adverts) : hands_(hands), adverts_(adverts) {}

  void BeforePress(GameObject& button) override {
    ++presses;
    for (const UpgradeRow& row : hands_.UpgradeRows()) {
      if (row.buyButton != &button) continue;
      ++buys;
      const double balance = row.row->Currency() == UpgradeCurrency::Coin ? hands_.Manager().Coin() : hands_.Manager().Diamond();
      if (balance >= row.row->_price) continue;
      // Short of the price, a press only asks for the row's free-level advert, by a player who watches them.
      if (!adverts_) faults.push_back("upgrade " + row.key + " pressed without the money");
      if (row.row->AdsNum() == 0) faults.push_back("upgrade " + row.key + " pressed short of money with no advert offer");
    }
    // With no makes left the anvil asks for an advert instead of forging: a bot forging presses it only
    // with makes in hand.
    if (button.Name() == "MakeBtn" && hands_.Manager().CurMakeNum() <= 0) faults.push_back("anvil pressed with no makes");
  }

  void BeforeDrop(MouseEventEquip& piece, MouseEventEquip& target) override {
    ++drops;
    GameManager& gm = hands_.Manager();
    if (piece.tearLevel != target.tearLevel) {
      faults.push_back("tier " + std::to_string(piece.tearLevel) + " dropped on tier " + std::to_string(target.tearLevel));
    }
    if (piece.tearLevel > 0 && piece.typeNum != target.typeNum) faults.push_back("two kinds dropped together");
    if (piece.tearLevel > 0 && piece.tearLevel >= hands_.Category(piece.typeNum)._maxTearLevel) {
      faults.push_back("a top-tier piece dropped to merge");
    }
    for (MouseEventEquip* p : {&piece, &target}) {
      if (!p->gameObject().ActiveInHierarchy() || p->pocketNum != gm._curPocket || p->gameObject().CompareTag("ObjPool")) {
        faults.push_back("a piece that is not on screen moved");
      }
    }
  }

  int presses = 0;
  int drops = 0;
  int buys = 0;
  std::vector<std::string> faults;

 private:
  Hands& hands_;
  bool adverts_;
};

// The cautions the game shows for something a player could not do.
const std::set<int> kRefusals = {CAUTION_NOT_ENOUGH_COINS, CAUTION_NOT_ENOUGH_DIAMONDS, CAUTION_TAB_FULL, CAUTION_BAG_FULL,
                                 CAUTION_POCKET_CLOSED};

struct Player {
  const char* policy;
  bool adverts;
};

class SimPolicies : public ::testing::TestWithParam<Player> {};

TEST_P(SimPolicies, NeverDoWhatAPlayerCouldNot) {
  const Player player = GetParam();
  Campaign campaign(ShortCampaign(player.policy, 2, 4, player.adverts), 3, test::FreshTestFolder("sim-audit"));
  Auditor auditor(campaign.GetHands(), player.adverts);
  campaign.GetHands().SetObserver(&auditor);
  std::vector<PlayMinute> rows;
  campaign.Play([&rows](const PlayMinute& r) { rows.push_back(r); });
  for (const std::string& fault : auditor.faults) ADD_FAILURE() << fault;
  for (const auto& [number, count] : campaign.Cautions()) {
    EXPECT_EQ(kRefusals.count(number), 0u) << "the game refused a gesture " << count << " times with caution " << number;
  }
  const PlayTally& tally = campaign.GetPolicy().Tally();
  if (std::string(player.policy) == "idle") {
    EXPECT_EQ(auditor.drops, 0);
    EXPECT_EQ(auditor.buys, 0);
    EXPECT_EQ(tally.makesSpent, 0);
    EXPECT_EQ(rows.size(), 2u);  // it leaves each session after a minute
  } else {
    // The audit saw real play: pieces forged and merged, into higher tiers.
    EXPECT_GT(auditor.drops, 20);
    EXPECT_GT(tally.merges, 20);
    EXPECT_GT(tally.makesSpent, 20);
    EXPECT_EQ(rows.size(), 8u);
    EXPECT_GE(rows.back().bestTier[KIND_WEAPON], 4);
    EXPECT_EQ(rows.back().merges, tally.merges);
    EXPECT_GT(tally.upgradesBought, 0);
    EXPECT_EQ(rows.back().upgradesBought, tally.upgradesBought);
  }
  if (player.adverts) {
    EXPECT_GT(rows.back().advertsWatched, 0);
  } else {
    EXPECT_EQ(rows.back().advertsWatched, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPolicy, SimPolicies,
                         ::testing::Values(Player{"idle", false}, Player{"casual", false}, Player{"greedy", false},
                                           Player{"greedy", true}),
                         [](const auto& info) {
                           return std::string(info.param.policy) + (info.param.adverts ? "WithAdverts" : "");
                         });

TEST(SimHabits, ThePlayingPoliciesClaimTheDoublingsOnOffer) {
  for (const char* policy : {"casual", "greedy"}) {
    Campaign campaign(ShortCampaign(policy, 1, 4), 3, test::FreshTestFolder(std::string("sim-claim-") + policy));
    WarriorUpgrade_Level* level = nullptr;
    for (const UpgradeRow& row : campaign.GetHands().UpgradeRows()) {
      if (!level) level = dynamic_cast<WarriorUpgrade_Level*>(row.row);
    }
    ASSERT_NE(level, nullptr);
    level->SetLevel(2 * WarriorUpgrade_Level::LEVELS_PER_ROOT);  // two doublings earned, none claimed
    ASSERT_TRUE(level->ClaimPending());
    campaign.Play([](const PlayMinute&) {});
    EXPECT_GE(level->_curRoot, 2) << policy;
    EXPECT_FALSE(level->ClaimPending()) << policy;
  }
}

std::vector<std::string> Lines(const std::string& policy, uint64_t seed) {
  Campaign campaign(ShortCampaign(policy, 2, 3), seed, test::FreshTestFolder("sim-seed-" + std::to_string(seed)));
  std::vector<std::string> lines;
  campaign.Play([&lines](const PlayMinute& r) { lines.push_back(PlayMinuteLine(r)); });
  return lines;
}

TEST(SimCampaign, ASeedAlwaysPlaysTheSameAndAnotherOtherwise) {
  const auto first = Lines("greedy", 11);
  EXPECT_EQ(first.size(), 6u);
  EXPECT_EQ(Lines("greedy", 11), first);
  EXPECT_NE(Lines("greedy", 12), first);
}

TEST(SimCampaign, KeepsTheSessionsOfTheScheduleAndGoesAwayBetween) {
  const std::filesystem::path folder = test::FreshTestFolder("sim-schedule");
  Campaign campaign(ShortCampaign("casual", 3, 2), 5, folder);
  std::vector<PlayMinute> rows;
  campaign.Play([&rows](const PlayMinute& r) { rows.push_back(r); });
  ASSERT_EQ(rows.size(), 6u);
  const std::vector<std::string> clocks = {"2024-03-04T08:01", "2024-03-04T08:02", "2024-03-04T13:21",
                                           "2024-03-04T13:22", "2024-03-04T18:41", "2024-03-04T18:42"};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].minute, static_cast<long long>(i) + 1);
    EXPECT_EQ(rows[i].session, static_cast<int>(i / 2) + 1);
    EXPECT_EQ(rows[i].clock.substr(0, 16), clocks[i]);
  }
  // The game was closed at the end, as a player closing it: its quit moment ran.
  EXPECT_TRUE(campaign.Game().GetEngine().QuitCalled());
  // The save left behind opens past the story and the tutorial, as the bots played it.
  FakeClock clock(CampaignStart());
  SaveFileStore reader(folder, &clock);
  EXPECT_EQ(reader.Load("Save.txt").data.GetInt("ScPro"), PROGRESS_TUTORIAL_DONE);
}

TEST(SimHands, ReachOnlyWhatIsShownEnabledAndUncovered) {
  SessionOptions session;
  session.saveDir = test::FreshTestFolder("sim-hands");
  session.tablesDir = ANVIL_SOURCE_DATA_DIR;
  session.now = CampaignStart();
  GameSession game(session);
  game.Start();
  game.Frames(1);
  Hands hands(game);
  // A new player: the guide holds the anvil and the bar back and shows its own forge button.
  EXPECT_FALSE(hands.CanPress("MakeBtn"));
  EXPECT_FALSE(hands.CanPress("HeroesBtn"));
  EXPECT_FALSE(hands.CanPress("MapBtn"));  // in the closed "more" menu
  EXPECT_FALSE(hands.Press("NoSuchButton"));
  ASSERT_TRUE(hands.Press("MakeFirstBtn"));
  game.Advance(1.0);
  auto pieces = hands.PiecesOnScreen();
  ASSERT_EQ(pieces.size(), 2u);
  ASSERT_EQ(pieces[0]->tearLevel, pieces[1]->tearLevel);
  EXPECT_EQ(hands.DragOnto(*pieces[1], *pieces[0]), Drop::Merged);
  game.Advance(1.0);
  ASSERT_EQ(hands.PiecesOnScreen().size(), 1u);
  EXPECT_EQ(hands.PiecesOnScreen()[0]->tearLevel, 2);
  // The guide is over: the anvil and the bar take presses.
  EXPECT_TRUE(hands.CanPress("MakeBtn"));
  ASSERT_TRUE(hands.Press("HeroesBtn"));
  game.Advance(0.5);
  // The warrior panel lies over the board: the anvil, the tabs and the pieces cannot be reached.
  GameManager& gm = hands.Manager();
  const int makes = gm.CurMakeNum();
  EXPECT_FALSE(hands.CanPress("MakeBtn"));
  EXPECT_FALSE(hands.Press("MakeBtn"));
  EXPECT_EQ(gm.CurMakeNum(), makes);
  EXPECT_FALSE(hands.CanPress("ShieldTab"));
  EXPECT_FALSE(hands.TouchPoint(hands.PiecesOnScreen()[0]->gameObject()));
  ASSERT_TRUE(hands.Press("Canvas/Panels/WarriorPanel/BackBtn"));
  game.Advance(0.5);
  EXPECT_TRUE(hands.CanPress("MakeBtn"));
}

}  // namespace
}  // namespace anvil
