/*
 * Plays the real scene and checks what follows when a tab reaches a tier it has not had before,
 * how the weapon book keeps and pays the rewards, and how the opening guide starts. The tier tests
 * start past the guide at a chosen highest tier, then let OpenBag land one piece on the current
 * tab and wait for the board to settle. The guide tests seed the save first, because StartPlay
 * reads it. Book arrays count from zero, so tier t sits at index t - 1. Restart destroys the
 * session, so a page reference taken before it must not be used afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "BoardHelpers.h"
#include "board/AutoMakeOnOff.h"
#include "board/EquipPet.h"
#include "board/WeaponBook.h"
#include "combat/Pet.h"
#include "combat/StageManager.h"
#include "online/OrvikManager.h"
#include "persistence/SaveLoadData.h"
#include "platform/SpriteRenderer.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "ui/SoundManager.h"

// What a new highest tier brings (skills offered, chapters checked), the book's rewards and the guide.
namespace anvil::test {
namespace {

class BoardNewTier : public BoardFixture {};

struct SkillCase {
  // GoogleTest appends this to the test's name, so it must be unique in its table and hold only
  // letters, digits and underscores.
  const char* name;
  int from;
  int reached;
  // Popup numbers in the order they are requested, which the comparison checks too. Read together,
  // the rows tie 3 to tier 4, 0 to tier 7, 1 to tier 10 and 2 to tier 15. A jump from 1 to 15
  // passes all four and expects 3, 2, 1, 0: falling popup numbers, not rising tiers.
  std::vector<int> offered;
};

class SkillOffers : public BoardNewTier, public ::testing::WithParamInterface<SkillCase> {};

TEST_P(SkillOffers, FollowTheWeaponTierReached) {
  const SkillCase c = GetParam();
  StartPastGuide({{KIND_WEAPON, c.from}});
  (void)Requests();
  // One bag jumps straight to the tier, so the tiers between are passed without a piece of their
  // own, yet their skills must still be offered.
  OpenBag(c.reached);
  EXPECT_EQ(equip(0)._maxMakeTearLevel, c.reached) << c.name;
  EXPECT_EQ(Numbers(Requests(), "ShowFirstSkillPop"), c.offered) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, SkillOffers,
                         ::testing::Values(SkillCase{"six_to_ten", 6, 10, {1, 0}}, SkillCase{"three_to_four", 3, 4, {3}},
                                           SkillCase{"one_to_fifteen", 1, 15, {3, 2, 1, 0}},
                                           SkillCase{"nine_to_ten", 9, 10, {1}}, SkillCase{"fourteen_to_fifteen", 14, 15, {2}},
                                           SkillCase{"two_to_three", 2, 3, {}}, SkillCase{"seven_to_nine", 7, 9, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MapCase {
  const char* name;
  int kind;
  int tier;
  // The count starts at 1 and grows by one per check: 2 means one check, 4 means three, and 1
  // means that none ran, as for the pet tab.
  int expectChapter;
};

class MapChecks : public BoardNewTier, public ::testing::WithParamInterface<MapCase> {};

TEST_P(MapChecks, ANewTierChecksTheMapOnceAndTier33ThreeTimes) {
  const MapCase c = GetParam();
  StartPastGuide({{KIND_WEAPON, 20}, {KIND_SHIELD, 20}, {KIND_HELM, 20}, {KIND_PET, 20}});
  // Every chapter opens as soon as it is checked, so the chapter count tells how many checks ran.
  StageManager& stage = stages();
  stage._unlockWpLv.fill(0);
  stage._unlockWarriorLv.fill(0);
  stage._unlockPtLv = -1;
  stage._chapNum = 1;
  // OpenBag puts its bag on the current tab, so the tab of the case has to be selected first.
  gm().ClickEquipBtn(c.kind);
  Frames(1);
  OpenBag(c.tier);
  EXPECT_EQ(equip(c.kind)._maxMakeTearLevel, c.tier) << c.name;
  EXPECT_EQ(stage._chapNum, c.expectChapter) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, MapChecks,
                         ::testing::Values(MapCase{"shield_33", 1, 33, 4}, MapCase{"shield_32", 1, 32, 2},
                                           MapCase{"weapon_33", 0, 33, 4}, MapCase{"helm_25", 2, 25, 2},
                                           MapCase{"pet_33_no_map_check", 3, 33, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardNewTier, TheTopTierLeavesNoSilhouetteAfterIt) {
  StartPastGuide({{KIND_WEAPON, 78}});
  const int top = equip(0)._maxTearLevel;
  // The checks below treat top - 1 as the last index, which holds only while the book has one
  // entry per tier.
  ASSERT_EQ(book(0).EntryCount(), top);
  // Entries uncovered but black: the next tier to reach.
  auto silhouettes = [this] {
    // Fetched on each call because the lambda runs again after Restart, when the earlier page is
    // gone.
    WeaponBook& page = book(0);
    std::vector<int> out;
    for (int i = 0; i < page.EntryCount(); ++i) {
      const size_t k = static_cast<size_t>(i);
      if (!page._hideBox[k]->ActiveSelf() && page._image[k]->GetColor() == Color{0.0f, 0.0f, 0.0f, 1.0f}) out.push_back(i);
    }
    return out;
  };
  // Starting at 78 leaves a single black entry, and it is the last one, so the bag below reaches
  // the final tier.
  EXPECT_EQ(silhouettes(), (std::vector<int>{top - 1}));
  OpenBag(top);
  EXPECT_EQ(equip(0)._maxMakeTearLevel, top);
  EXPECT_EQ(silhouettes(), std::vector<int>{});
  const size_t last = static_cast<size_t>(top - 1);
  WeaponBook& page = book(0);
  EXPECT_EQ(page._image[last]->GetColor(), (Color{1.0f, 1.0f, 1.0f, 1.0f}));
  EXPECT_TRUE(page._image[last]->gameObject().GetComponent<Button>()->Interactable());
  EXPECT_EQ(page._rewardState[last], WeaponBook::REWARD_WAITING);
  // The page is now built from the save, which must not bring a silhouette back.
  Restart();
  EXPECT_EQ(silhouettes(), std::vector<int>{});
}

TEST_F(BoardNewTier, CollectingRewardsHidesTheBadgesOnlyWithTheLast) {
  StartPastGuide({{KIND_WEAPON, 1}});
  OpenBag(3);  // tier 2 skipped, tier 3 reached: two rewards wait
  WeaponBook& page = book(0);
  ASSERT_EQ(page._rewardState[1], WeaponBook::REWARD_WAITING);
  ASSERT_EQ(page._rewardState[2], WeaponBook::REWARD_WAITING);
  ASSERT_NE(page._bookMark, nullptr);
  ASSERT_NE(page._btnMark, nullptr);
  EXPECT_TRUE(page._bookMark->ActiveSelf());
  EXPECT_TRUE(page._btnMark->ActiveSelf());
  const double diamonds = gm().Diamond();
  (void)Requests();
  // Takes a tier, not an index: 2 picks the entry at index 1. The click only opens the popup; the
  // reward is collected by the CheckMark call that follows.
  page.ClickRewardBtn(2);
  EXPECT_TRUE(Has(Requests(), "ShowBookRewardPop", 0));
  page.CheckMark(10.0);
  EXPECT_EQ(page._rewardState[1], WeaponBook::REWARD_COLLECTED);
  EXPECT_FALSE(page._reward[1]->ActiveSelf());
  EXPECT_TRUE(page._bookMark->ActiveSelf()) << "one reward still waits";
  EXPECT_TRUE(page._btnMark->ActiveSelf());
  page.ClickRewardBtn(3);
  // The quick variant must collect just as CheckMark does. With 10 passed each time, the two
  // rewards together add 20 diamonds.
  page.CheckMarkQuick(10.0);
  EXPECT_FALSE(page._bookMark->ActiveSelf());
  EXPECT_FALSE(page._btnMark->ActiveSelf());
  EXPECT_DOUBLE_EQ(gm().Diamond(), diamonds + 20.0);
  page.CheckMark(10.0);  // a collected reward is not paid again
  EXPECT_DOUBLE_EQ(gm().Diamond(), diamonds + 20.0);
}

TEST_F(BoardNewTier, WaitingRewardsSurviveTwoRestartsInARow) {
  StartPastGuide({{KIND_WEAPON, 1}});
  OpenBag(4);  // rewards on tiers 2, 3 and 4
  book(0).ClickRewardBtn(3);
  book(0).CheckMarkQuick(10.0);
  // The second round loads what the first restarted game left on disk, so a state lost while
  // loading or saving again shows up only there.
  for (int round = 1; round <= 2; ++round) {
    Restart();
    WeaponBook& page = book(0);
    EXPECT_EQ(page._rewardState[1], WeaponBook::REWARD_WAITING) << "restart " << round;
    // Tier 3 was collected before the restarts. Only "not waiting" is required here, so the test
    // does not fix which other state a loaded entry gets.
    EXPECT_NE(page._rewardState[2], WeaponBook::REWARD_WAITING) << "restart " << round;
    EXPECT_EQ(page._rewardState[3], WeaponBook::REWARD_WAITING) << "restart " << round;
    EXPECT_TRUE(page._reward[1]->ActiveSelf()) << "restart " << round;
    EXPECT_FALSE(page._reward[2]->ActiveSelf()) << "restart " << round;
    EXPECT_TRUE(page._bookMark->ActiveSelf()) << "restart " << round;
  }
  // Collects the two rewards still open; the badge has to stay hidden after one more restart as
  // well.
  for (int tier : {2, 4}) {
    book(0).ClickRewardBtn(tier);
    book(0).CheckMarkQuick(10.0);
  }
  EXPECT_FALSE(book(0)._bookMark->ActiveSelf());
  Restart();
  EXPECT_FALSE(book(0)._bookMark->ActiveSelf());
  for (int i = 0; i < 4; ++i) EXPECT_NE(book(0)._rewardState[static_cast<size_t>(i)], WeaponBook::REWARD_WAITING) << i;
}

TEST_F(BoardNewTier, AfterTheReviewPromptTierTwoLeavesTheGuideAlone) {
  SeedSave({{"Review", true}});
  StartPlay();
  // A star in place of a piece would break the count of two below, or leave the merge without its
  // tier 2.
  NoStars();
  ASSERT_TRUE(guide().Running());
  EXPECT_TRUE(book(0)._review);
  scene().FindAnywhere("MakeFirstBtn")->GetComponent<Button>()->Click();
  Settle();
  // One press of the guide's button yields two tier 1 pieces, and dropping one on the other makes
  // the first tier 2.
  auto pieces = Pieces(0);
  ASSERT_EQ(pieces.size(), 2u);
  Drag(pieces[1]->gameObject(), pieces[0]->_collider2D->WorldCenter());
  Settle();
  ASSERT_EQ(TierCount(0, 2), 1);
  EXPECT_EQ(book(0)._rewardState[1], WeaponBook::REWARD_WAITING) << "the entry is still marked";
  EXPECT_TRUE(guide().Running());
  Frames(1);
  // "PFir" is the entry that marks the guide as played, so it must still be absent once a frame
  // has let any write reach the disk.
  EXPECT_FALSE(OnDisk().Exists("PFir"));
}

struct FirstMakeCase {
  const char* name;
  int savedMakes;
  // An empty stock is raised to 1, while a stock of 4 stays 4. The press then costs one make,
  // though it brings two pieces: 1 becomes 0, and 4 becomes 3.
  int expectMakes;
};

class GuideStock : public BoardNewTier, public ::testing::WithParamInterface<FirstMakeCase> {};

TEST_P(GuideStock, TheGuidesForgeButtonAlwaysHasAMake) {
  const FirstMakeCase c = GetParam();
  SeedSave({{"CurMN", c.savedMakes}});
  StartPlay();
  ASSERT_TRUE(guide().Running()) << c.name;
  EXPECT_EQ(gm().CurMakeNum(), c.expectMakes) << c.name;
  EXPECT_EQ(gm()._curMakeNumText->GetText(), std::to_string(c.expectMakes)) << c.name;
  ASSERT_TRUE(scene().FindAnywhere("MakeFirstBtn")->GetComponent<Button>()->Click()) << c.name;
  Settle();
  EXPECT_EQ(TierCount(0, 1), 2) << c.name;
  EXPECT_EQ(gm().CurMakeNum(), c.expectMakes - 1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, GuideStock,
                         ::testing::Values(FirstMakeCase{"empty_stock", 0, 1}, FirstMakeCase{"some_stock", 4, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OldTagCase {
  const char* name;
  // Whether the save holds "PFir". Both cases hold "RK", so the difference in outcome comes from
  // "PFir" alone.
  bool played;
  bool expectRk;
};

class GuideOldTag : public BoardNewTier, public ::testing::WithParamInterface<OldTagCase> {};

TEST_P(GuideOldTag, AnEarlierVersionsTagGoesOnlyWhenTheGuideWasPlayed) {
  const OldTagCase c = GetParam();
  if (c.played) {
    SeedSave({{"PFir", true}, {"RK", 3}});
  } else {
    SeedSave({{"RK", 3}});
  }
  StartPlay();
  // Gives the removal of "RK" a frame to reach the disk before the file is read.
  Frames(1);
  EXPECT_EQ(OnDisk().Exists("RK"), c.expectRk) << c.name;
  EXPECT_EQ(guide().Running(), !c.played) << c.name;
  // The two forge buttons trade places: a running guide shows its own and keeps the normal one
  // disabled, and a played guide does the reverse.
  EXPECT_EQ(scene().FindAnywhere("MakeFirstBtn")->ActiveSelf(), !c.played) << c.name;
  EXPECT_EQ(scene().FindAnywhere("MakeBtn")->GetComponent<Button>()->Interactable(), c.played) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, GuideOldTag,
                         ::testing::Values(OldTagCase{"played", true, false}, OldTagCase{"new_game", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace anvil::test
