/*
 * Plays the forge board in a running game session and checks what forging, merging, stars, bags,
 * timers and a restart do to it. A test starts the scene through StartPlay or StartPastGuide, may
 * pin the chance rates so that the outcome is certain, then acts by clicks, drags or direct calls.
 * Frames or Settle has to run before the result of a forge or merge is on the board, because
 * hammers and landing pieces take game time. The recurring invariant is that PutNum equals the
 * pieces on a tab once nothing is in flight, with stars left out of the count.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "BoardHelpers.h"
#include "board/AutoMakeOnOff.h"
#include "board/EquipStar.h"
#include "board/EquipWeapon.h"
#include "board/MouseEventEquip.h"
#include "board/PlayFirst.h"
#include "board/WeaponBook.h"
#include "platform/CircleCollider.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "ui/PopUpManager.h"

namespace anvil::test {
namespace {

// Adds nothing to BoardFixture; it names the suite and is the base of the parameterized
// MergeRules.
class ForgeBoard : public BoardFixture {};

TEST_F(ForgeBoard, ANewGameTeachesTheFirstForgeAndMergeAndEndsTheGuide) {
  StartPlay();
  NoStars();
  ASSERT_EQ(Pieces(0).size(), 1u);
  EXPECT_EQ(Pieces(0)[0]->tearLevel, 1);
  EXPECT_EQ(gm().PutNum(0), 1);
  EXPECT_TRUE(guide().Running());
  GameObject* firstButton = scene().FindAnywhere("MakeFirstBtn");
  ASSERT_TRUE(firstButton && firstButton->ActiveInHierarchy());
  ASSERT_TRUE(firstButton->GetComponent<Button>()->Click());
  Settle();
  ASSERT_EQ(TierCount(0, 1), 2);
  EXPECT_EQ(gm().PutNum(0), 2);
  // 90 frames are a second and a half at 60 frames a second.
  Frames(90);  // the hand starts showing the drag
  GameObject* hand = scene().Find("GuideHand");
  EXPECT_TRUE(hand->ActiveSelf());

  // Fetched again because the forge added a second piece; the merge below needs both pointers.
  auto pieces = Pieces(0);
  Drag(pieces[1]->gameObject(), pieces[0]->gameObject().GetComponent<CircleCollider>()->WorldCenter());
  Settle();
  EXPECT_EQ(TierCount(0, 2), 1);
  EXPECT_EQ(TierCount(0, 1), 0);
  EXPECT_EQ(gm().PutNum(0), 1);
  EXPECT_EQ(equip(0)._maxMakeTearLevel, 2);
  WeaponBook& book = *equip(0)._weaponBook;
  // Book entries count from 0 while tiers count from 1, so index 1 is the tier 2 piece just
  // merged.
  EXPECT_EQ(book._rewardState[1], WeaponBook::REWARD_WAITING);
  EXPECT_FALSE(guide().Running());
  EXPECT_FALSE(hand->ActiveSelf());
  Frames(1);
  EXPECT_EQ(OnDisk().GetBool("PFir"), true);
  GameObject* circle = scene().FindAnywhere("GuideCircle");
  // The circle is due a minute after the guide ends. These 3480 frames stop two seconds short of
  // that, and the 180 below pass it by a second, which leaves slack for the frames already spent
  // since the merge.
  Frames(60 * 60 - 120);
  EXPECT_FALSE(circle->ActiveSelf());
  Frames(180);
  EXPECT_TRUE(circle->ActiveSelf());
}

// The press comes before the minute is up, so the 3660 frames that follow, a second more than a
// minute, must not bring the circle out.
TEST_F(ForgeBoard, PressingTheEquipmentButtonKeepsTheCircleHidden) {
  StartPlay();
  NoStars();
  scene().FindAnywhere("MakeFirstBtn")->GetComponent<Button>()->Click();
  Settle();
  auto pieces = Pieces(0);
  Drag(pieces[1]->gameObject(), pieces[0]->gameObject().Position());
  Settle();
  ASSERT_FALSE(guide().Running());
  scene().FindAnywhere("WarriorBtn")->GetComponent<Button>()->Click();
  Frames(61 * 60);
  EXPECT_FALSE(scene().FindAnywhere("GuideCircle")->ActiveSelf());
}

TEST_F(ForgeBoard, PressingTheEquipmentButtonWhileTheCircleShowsHidesIt) {
  StartPlay();
  NoStars();
  scene().FindAnywhere("MakeFirstBtn")->GetComponent<Button>()->Click();
  Settle();
  auto pieces = Pieces(0);
  Drag(pieces[1]->gameObject(), pieces[0]->gameObject().Position());
  Settle();
  ASSERT_FALSE(guide().Running());
  GameObject* circle = scene().FindAnywhere("GuideCircle");
  Frames(61 * 60);
  ASSERT_TRUE(circle->ActiveSelf());
  ASSERT_TRUE(scene().FindAnywhere("WarriorBtn")->GetComponent<Button>()->Click());
  Frames(1);
  EXPECT_FALSE(circle->ActiveSelf());
  // A second full wait shows that the press ends the reminder for good instead of starting its
  // minute again.
  Frames(61 * 60);
  EXPECT_FALSE(circle->ActiveSelf());
}

// One row of the merge table: the two equal pieces, the rates in force and the result. countChange
// follows from the other columns, as the new piece plus the sources left minus the two dropped: 1
// + 0 - 2 = -1 for a plain merge, 1 + 1 - 2 = 0 when a source is kept.
struct MergeCase {
  const char* name;
  int tier;
  int highest;
  int makeSaveRate;
  int fast3;  // _makeFastRateArt[1]
  int fast2;  // _makeFastRateUp
  int expectTier;
  int expectSources;  // source pieces left on the board
  int countChange;
};

class MergeRules : public ForgeBoard, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(MergeRules, DecideWhatAMergeProduces) {
  const MergeCase c = GetParam();
  StartPastGuide({{KIND_WEAPON, c.highest}});
  equip(0)._makeSaveRate = c.makeSaveRate;
  // Without this a merge could also bring a star, which would add chance to a table of fixed
  // results.
  equip(0)._combineStarRate = 0;
  gm()._makeFastRateArt = {0, c.fast3};
  gm()._makeFastRateUp = c.fast2;
  MouseEventEquip* a = Spawn(0, c.tier, {-2.0f, -1.0f});
  MouseEventEquip* b = Spawn(0, c.tier, {2.0f, -1.0f});
  // Taken after both spawns, so the difference checked below is the merge's alone.
  const int before = gm().PutNum(0);
  Drag(a->gameObject(), b->gameObject().Position());
  Settle();
  EXPECT_EQ(TierCount(0, c.expectTier), 1) << c.name;
  EXPECT_EQ(TierCount(0, c.tier), c.expectSources) << c.name;
  EXPECT_EQ(gm().PutNum(0) - before, c.countChange) << c.name;
  EXPECT_EQ(gm().PutNum(0), PieceCount(0)) << c.name;
}

// Rates are either 0 or high enough to be certain, so each row has one outcome. The last two rows
// pin the limit for jumps: tier 6 under a highest of 11 is five away and rises only to 7, while
// tier 5 is six away and jumps three tiers to 8. The near_no_jump row shows that close to the
// highest tier no source is kept either, even with every rate up.
INSTANTIATE_TEST_SUITE_P(
    Table, MergeRules,
    ::testing::Values(MergeCase{"plain", 1, 1, 0, 0, 0, 2, 0, -1},
                      MergeCase{"kept_piece", 3, 20, 200, 0, 0, 4, 1, 0},
                      MergeCase{"three_tiers", 3, 20, 0, 2000, 0, 6, 0, -1},
                      MergeCase{"two_tiers", 3, 20, 0, 0, 2000, 5, 0, -1},
                      MergeCase{"near_no_jump", 10, 12, 200, 2000, 2000, 11, 0, -1},
                      MergeCase{"near_edge", 6, 11, 0, 2000, 0, 7, 0, -1},
                      MergeCase{"just_far_enough", 5, 11, 0, 2000, 0, 8, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Two refusals: equal pieces with no tier above them, and pieces of unequal tier. In both, the
// dragged piece and its target must survive with the count unchanged.
TEST_F(ForgeBoard, TopTierTwinsAndOtherTiersNeverMerge) {
  StartPastGuide({{KIND_WEAPON, 79}});
  const int top = equip(0)._maxTearLevel;
  MouseEventEquip* a = Spawn(0, top, {-2.0f, -1.0f});
  MouseEventEquip* b = Spawn(0, top, {2.0f, -1.0f});
  Frames(2);
  Drag(a->gameObject(), b->gameObject().Position());
  Settle();
  EXPECT_EQ(TierCount(0, top), 2);
  MouseEventEquip* c = Spawn(0, 3, {-2.0f, -4.0f});
  MouseEventEquip* d = Spawn(0, 4, {2.0f, -4.0f});
  Drag(c->gameObject(), d->gameObject().Position());
  Settle();
  EXPECT_EQ(TierCount(0, 3), 1);
  EXPECT_EQ(TierCount(0, 4), 1);
  EXPECT_EQ(gm().PutNum(0), PieceCount(0));
}

TEST_F(ForgeBoard, StarsComeFromMakesAndMergesAndTwoStarsMakeAPieceThroughTheGiftCards) {
  StartPastGuide({{KIND_WEAPON, 10}});
  gm()._starRate = 1000;
  gm().ClickMakeButton();
  Settle();
  int starsOnBoard = 0;
  // Tier 0 marks a star; forged pieces start at tier 1.
  for (auto* p : Pieces(0)) starsOnBoard += p->tearLevel == 0 ? 1 : 0;
  EXPECT_EQ(starsOnBoard, 1);
  EXPECT_EQ(gm().PutNum(0), PieceCount(0));  // stars are not counted

  // The merge of the tier 2 pair now brings the second star, so the two stars tested below come
  // from the two different sources.
  equip(0)._combineStarRate = 1000;
  MouseEventEquip* a = Spawn(0, 2, {-2.0f, -3.0f});
  MouseEventEquip* b = Spawn(0, 2, {2.0f, -3.0f});
  Drag(a->gameObject(), b->gameObject().Position());
  Settle();
  std::vector<MouseEventEquip*> starPieces;
  for (auto* p : Pieces(0)) {
    if (p->tearLevel == 0) starPieces.push_back(p);
  }
  ASSERT_EQ(starPieces.size(), 2u);
  // Counted after the merge, so the gift card is the only thing that can change it.
  const int before = PieceCount(0);
  Drag(starPieces[0]->gameObject(), starPieces[1]->gameObject().Position());
  Settle();
  EXPECT_EQ(PieceCount(0), before) << "the stars wait for a gift card";
  TakeGiftCard(1);
  Settle();
  EXPECT_EQ(PieceCount(0), before + 1);
  EXPECT_EQ(gm().PutNum(0), PieceCount(0));
  int starsLeft = 0;
  for (auto* p : Pieces(0)) starsLeft += p->tearLevel == 0 ? 1 : 0;
  EXPECT_EQ(starsLeft, 0);
  for (auto* p : Pieces(0)) {
    EXPECT_LE(p->tearLevel, 10);  // never above the highest tier reached (no bonus stars here)
  }
}

TEST_F(ForgeBoard, AGoblinBagOpensIntoItsTierAndMarksSkippedBookEntries) {
  StartPastGuide({{KIND_WEAPON, 6}});
  GameObject* bag = CObjectPool::current->GetObject(*gm()._goblineBagPrefab);
  // Tier, tab and place are set before the bag is activated, so it enters play complete. Tier 9
  // lies three above the highest of 6, which leaves tiers 7 and 8 skipped.
  bag->GetComponent<MouseEventGobline>()->tearLevel = 9;
  bag->SetParent(gm()._tapForder[0]);
  bag->SetPosition({0.0f, -2.0f});
  bag->SetActive(true);
  Frames(1);
  // Press and release fall in different frames, at one spot, so the board sees a tap and not a
  // drag.
  engine().Touch().Down({0.0f, -2.0f});
  Frames(1);
  engine().Touch().Up({0.0f, -2.0f});
  Settle();
  EXPECT_EQ(TierCount(0, 9), 1);
  EXPECT_EQ(equip(0)._maxMakeTearLevel, 9);
  WeaponBook& book = *equip(0)._weaponBook;
  // Entries 6, 7 and 8 of the book must wait for their reward, although only tier 9 was ever on
  // the board.
  for (int tier : {7, 8, 9}) EXPECT_EQ(book._rewardState[static_cast<size_t>(tier - 1)], WeaponBook::REWARD_WAITING) << tier;
  EXPECT_EQ(gm().PutNum(0), PieceCount(0));
}

TEST_F(ForgeBoard, CautionsForAFullTabAFullPocketAndAnUnarrangeableBoard) {
  StartPastGuide({{KIND_WEAPON, 0}});
  (void)Requests();
  // Only the counter is raised, with no pieces placed: the make button judges a full tab by the
  // count. The counter and the board are both emptied again afterwards so that they agree for the
  // next part.
  gm().SetPieceCount(0, gm()._maxPutNum);
  gm().ClickMakeButton();
  EXPECT_TRUE(Has(Requests(), "CautionPopUp", 2));
  gm().SetPieceCount(0, 0);
  for (auto* p : Pieces(0)) EquipObjectPool::current->PoolObject(p->gameObject());

  // 32 objects in pocket 2 make it full for a drop.
  gm()._pocketCol[1]->SetActive(true);
  for (int i = 0; i < 32; ++i) Spawn(0, 1 + i % 3, {-3.0f + 0.2f * static_cast<float>(i % 30), -5.0f})->pocketNum = 2;
  // Tier 5 matches none of the tiers 1 to 3 in the pocket, so the drop cannot turn into a merge
  // and has to be judged as a move.
  MouseEventEquip* extra = Spawn(0, 5, {0.0f, -3.0f});
  // Copied before the drag, since the refused piece must return to exactly this place.
  const Vec2 home = extra->oriPos;
  Drag(extra->gameObject(), gm()._pocketCol[1]->Position());
  EXPECT_TRUE(Has(Requests(), "CautionPopUp", 5));
  EXPECT_EQ(extra->pocketNum, 1);
  EXPECT_EQ(extra->gameObject().Position(), home);

  // 70 objects with two pockets cannot be arranged; with three, pocket 3 takes 6.
  for (int i = 0; i < 37; ++i) Spawn(0, 1, {0.0f, -5.5f});
  // The 32 in pocket 2, the refused piece and these 37 make 70. Two pockets of 32 hold 64, which
  // leaves the 6 expected in the third.
  gm().FirstArray(0);
  EXPECT_TRUE(Has(Requests(), "CautionPopUp", 7));
  // _pocketCol counts from 0 and pocketNum from 1, so index 2 opens pocket 3.
  gm()._pocketCol[2]->SetActive(true);
  gm().FirstArray(0);
  int inThird = 0;
  for (auto* p : Pieces(0)) inThird += p->pocketNum == 3 ? 1 : 0;
  EXPECT_EQ(inThird, 6);
}

// The empty forge's advert offer is its own, not an upgrade row's free level; both read the table.
TEST_F(ForgeBoard, AnEmptyForgeOffersItsOwnAdvertAndTheRowsKeepTheirs) {
  // CurMN 0 starts the game with no makes in stock, which turns a click on the make button into
  // the advert offer.
  StartPastGuide({{KIND_WEAPON, 0}}, {{"CurMN", 0}});
  PopUpManager& p = popups();
  Text& title = *p._adsUpLevelTitle;
  struct Case {
    const char* label;
    std::function<void()> open;
    const char* title;
    const char* text;
  };
  // Both offers share one pop-up and its two texts. Opening the anvil's offer again after the
  // row's proves that each opening writes its own words and does not rely on what was there.
  const std::vector<Case> cases = {
      {"the empty anvil", [&] { gm().ClickMakeButton(); }, "Out of makes",
       "Say an advertising spell and get it ready quickly."},
      {"an upgrade row short of coins", [&] { p.AdsUpLevel(82); }, "A free level?",
       "Are you escalating quickly with some magical spells?"},
      {"the empty anvil again", [&] { gm().ClickMakeButton(); }, "Out of makes",
       "Say an advertising spell and get it ready quickly."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    c.open();
    Frames(1);
    EXPECT_TRUE(p._adsUpLevelPopUp->ActiveSelf());
    EXPECT_EQ(title.GetText(), c.title);
    EXPECT_EQ(p._adsUpLevelText->GetText(), c.text);
    // Closed after each case, so that the next check for an active pop-up can only pass if that
    // case opened it.
    p._adsUpLevelPopUp->SetActive(false);
  }
}

TEST_F(ForgeBoard, RefillTimeAwayAndTheForgeSkills) {
  StartPastGuide({}, {{"CurMN", 0}});
  gm()._makeNum = 10;
  gm()._defaultMakeTime = 7.0f;
  gm().MakeSpeedCalculate();
  EXPECT_FLOAT_EQ(gm()._makeTime, 7.0f);
  gm().SetMakeCount(0);
  // The fill amount is the progress of the current refill; starting from 0 makes the wait a full 7
  // s, or 420 frames, with two to spare.
  gm()._timerImage->SetFillAmount(0.0f);
  Frames(7 * 60 + 2);
  EXPECT_EQ(gm().CurMakeNum(), 1);

  // A bonus refill gives two, but not when only one is missing.
  gm()._makeBonus = 100;
  gm().SetMakeCount(9);
  // One hundredth of 7 s is left, about four frames, so ten are enough for the refill to finish.
  gm()._timerImage->SetFillAmount(0.99f);
  Frames(10);
  EXPECT_EQ(gm().CurMakeNum(), 10);

  // One hour away at 7 s adds 514, clamped to the stock.
  gm().SetMakeCount(0);
  // A stock of 1000 leaves room for the whole gain: 3600 / 7 = 514.3, rounded down. The bonus of
  // 100 is still set here, so the exact 514 also shows that time away earns no double refills.
  gm()._makeNum = 1000;
  gm().PauseOnLoad(SaveData{}, 3600.0f);
  EXPECT_EQ(gm().CurMakeNum(), 514);
  // The count is now far above the smaller stock, and loading must bring it down to 10 as well as
  // limit what it adds.
  gm()._makeNum = 10;
  gm().PauseOnLoad(SaveData{}, 3600.0f);
  EXPECT_EQ(gm().CurMakeNum(), 10);

  // Speed-ups: a make boost of 100 % halves the time.
  gm()._rewardSpeed = 100;
  // The boost divides the time: 7 / (1 + 100 / 100) = 3.5.
  gm().MakeSpeedCalculate();
  EXPECT_FLOAT_EQ(gm()._makeTime, 3.5f);
  gm()._rewardSpeed = 0;
  gm().MakeSpeedCalculate();

  gm().SetMakeCount(2);
  gm().MakeFullStart();
  EXPECT_EQ(gm().CurMakeNum(), gm()._makeNum);
}

TEST_F(ForgeBoard, TheAnvilSkillShowsThreeMinutesAndMakesOneMergeAttemptASecond) {
  StartPastGuide({{KIND_WEAPON, 0}});
  // Raised so that a full tab cannot stop the skill during its three minutes.
  gm()._maxPutNum = 1000;
  gm().AnvilSkillStart();
  GameObject* anvilSkill = scene().FindAnywhere("AnvilSkill");
  Text* time = anvilSkill->Child(0).Child(1).GetComponent<Text>();
  EXPECT_EQ(time->GetText(), "03:00");
  Frames(2);
  EXPECT_TRUE(gm()._anvilSkill);
  Frames(180 * 60);
  EXPECT_FALSE(gm()._anvilSkill);
  Settle();
  EXPECT_EQ(gm().PutNum(0), PieceCount(0));
  int best = 0;
  for (auto* p : Pieces(0)) best = std::max(best, p->tearLevel);
  // Built one tier at a time, a tier 5 piece uses up 16 of tier 1, so a few lucky merges would not
  // reach it. The bound on the piece count below shows that merging keeps pace with forging.
  EXPECT_GE(best, 5);  // it merged, again and again
  EXPECT_LT(PieceCount(0), 20);
}

TEST_F(ForgeBoard, TheAutomaticCombineMergesTheBestPairOnItsTimer) {
  StartPastGuide({{KIND_WEAPON, 10}});
  Spawn(0, 5, {-3.0f, 0.0f});
  Spawn(0, 5, {3.0f, 0.0f});
  Spawn(0, 4, {-3.0f, -4.0f});
  Spawn(0, 4, {3.0f, -4.0f});
  GameObject* icon = gm()._autoIcon[1];
  auto* timer = icon->GetComponent<AutoMakeOnOff>();
  timer->SetDelay(5.0f);
  timer->Start(5.0f);
  icon->SetActive(true);
  // Long enough for one firing of the 5 s timer. A second firing would merge the tier 4 pair too,
  // so this wait and the settling together must stay under two periods.
  Frames(5 * 60 + 2);
  Settle();
  EXPECT_EQ(TierCount(0, 6), 1);
  EXPECT_EQ(TierCount(0, 5), 0);
  EXPECT_EQ(TierCount(0, 4), 2);
  EXPECT_EQ(gm().PutNum(0), PieceCount(0));
}

TEST_F(ForgeBoard, PiecesStarsAndBagsComeBackAfterARestartWithTheBookRewards) {
  StartPastGuide();
  Spawn(0, 3, {0.0f, 0.0f});
  Spawn(1, 4, {0.0f, 0.0f});
  gm()._starRate = 1000;
  gm().ClickMakeButton();
  Settle();
  EquipWeapon& weapons = equip(0);
  weapons.CheckPopUp(3, 4.0, nullptr, "x");
  // Tiers are kept as plain numbers because the pieces themselves go with the session. A multiset
  // compares duplicates but ignores the order in which pieces are restored.
  std::multiset<int> tiers[4];
  for (int k = 0; k < 4; ++k) {
    for (auto* p : Pieces(k)) tiers[k].insert(p->tearLevel);
  }
  // The game has to quit before its session is destroyed, so that its state is on disk. StartPlay
  // then builds a new session over the same folder.
  engine().Quit();
  session_.reset();
  StartPlay();
  for (int k = 0; k < 4; ++k) {
    std::multiset<int> after;
    for (auto* p : Pieces(k)) after.insert(p->tearLevel);
    EXPECT_EQ(after, tiers[k]) << "kind " << k;
    EXPECT_EQ(gm().PutNum(k), PieceCount(k)) << k;
  }
  // Asked for anew, since the reference taken before the restart belonged to the old session.
  // Index 2 is tier 3, the one reported through CheckPopUp.
  EXPECT_EQ(equip(0)._weaponBook->_rewardState[2], WeaponBook::REWARD_WAITING);
  EXPECT_GE(equip(0)._maxMakeTearLevel, 3);
}

TEST_F(ForgeBoard, ASaveWithImpossibleTiersIsClampedAndLogged) {
  // The tags contradict each other as well as the limits: three pieces are listed, with tiers -4,
  // 900 and 2, beside a stored count of 77. The count after the load has to come from the pieces
  // actually placed.
  SeedSave({{"PFir", true}, {"MMTLv0", 500}, {"LC0", 3}, {"0FLv0", -4}, {"0FLv1", 900}, {"0FLv2", 2}, {"CurPN0", 77}});
  // Has to exist before StartPlay, because the warning is logged while the save loads.
  ScopedLogCapture log;
  StartPlay();
  EXPECT_TRUE(log.Contains("clamped", LogLevel::Warning));
  EXPECT_EQ(equip(0)._maxMakeTearLevel, equip(0)._maxTearLevel);
  EXPECT_EQ(gm().PutNum(0), PieceCount(0));
  for (auto* p : Pieces(0)) {
    EXPECT_GE(p->tearLevel, 0);
    EXPECT_LE(p->tearLevel, equip(0)._maxTearLevel);
  }
}

// A seeded walk of forges, drags, automatic combines and anvil-skill seconds; after every step the count
// of each tab matches its pieces on the board plus those in flight, and no piece is lost or doubled.
TEST_F(ForgeBoard, RandomWalkKeepsEveryCountRight) {
  SeedSave({{"PFir", true}, {"MMTLv0", 12}, {"MMTLv1", 8}});
  StartPlay();
  // The make stock outlasts all 2000 steps, while the low limit of 30 pieces lets tabs fill up.
  // The moderate rates below mix plain merges with jumps, kept pieces and stars.
  gm()._makeNum = 1000000;
  gm().SetMakeCount(1000000);
  gm()._maxPutNum = 30;
  gm()._makeFastRateArt = {100, 100};
  gm()._makeFastRateUp = 100;
  for (int k = 0; k < 4; ++k) {
    equip(k)._makeSaveRate = 20;
    equip(k)._combineStarRate = 50;
  }
  gm()._pocketCol[1]->SetActive(true);
  gm()._pocketCol[2]->SetActive(true);
  // The fixed seed makes the walk repeatable, so the step number in a failure message leads back
  // to the same moves.
  Random walk(20261222);
  std::set<GameObject*> seen;
  for (int step = 0; step < 2000; ++step) {
    // Range leaves out its upper bound for integers, as the indexing below depends on. Three of
    // the ten actions forge, three drag, and one each combines, changes tab or picks a pocket; 9
    // may start the anvil skill. A drag with fewer than two pieces on the tab falls through to
    // that last branch too.
    const int action = walk.Range(0, 10);
    const int tab = gm()._curTap;
    auto pieces = Pieces(tab);
    if (action < 3) {
      gm().ClickMakeButton();
    } else if (action < 6 && pieces.size() >= 2) {
      // Both picks may be the same piece, so dropping a piece on its own place is part of the
      // walk.
      MouseEventEquip* a = pieces[static_cast<size_t>(walk.Range(0, static_cast<int>(pieces.size())))];
      MouseEventEquip* b = pieces[static_cast<size_t>(walk.Range(0, static_cast<int>(pieces.size())))];
      // 0 aims at a free spot, 1 at a pocket, and 2 and 3 at another piece, so half of the drags
      // can end in a merge.
      const int where = walk.Range(0, 4);
      Vec2 to = where == 0 ? Vec2{walk.Range(-3.0f, 3.0f), walk.Range(-6.0f, 0.5f)}
                : where == 1 ? gm()._pocketCol[static_cast<size_t>(walk.Range(0, 3))]->Position()
                             : b->gameObject().Position();
      Drag(a->gameObject(), to);
    } else if (action == 6) {
      gm().Combine(tab);
    } else if (action == 7) {
      gm().ClickEquipBtn(walk.Range(0, 4));
    } else if (action == 8) {
      gm().CheckPocket(walk.Range(1, 4));
    } else if (!gm()._anvilSkill && walk.Range(0, 20) == 0) {
      gm().AnvilSkillStart();
    }
    Frames(walk.Range(1, 40));
    for (int k = 0; k < 4; ++k) {
      // In flight: hammers about to strike and results about to land are counted by the count already, so
      // the pieces on the board never exceed it and catch up within the settle time.
      ASSERT_LE(PieceCount(k), gm().PutNum(k)) << "step " << step << " kind " << k;
    }
  }
  // Let everything in flight land: the anvil skill ends within its three minutes, and a hammer on a hidden
  // tab strikes when its tab is shown again.
  Frames(200 * 60);
  for (int k = 0; k < 4; ++k) {
    gm().ClickEquipBtn(k);
    Frames(90);
  }
  // Equality is asked for only here, after every tab has been shown and given a second and a half
  // to finish its strikes.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(gm().PutNum(k), PieceCount(k)) << k;
  // No object is on two tabs or twice on one.
  std::set<GameObject*> all;
  size_t total = 0;
  for (int k = 0; k < 4; ++k) {
    for (auto* p : Pieces(k)) {
      all.insert(&p->gameObject());
      ++total;
    }
  }
  // The set drops repeats while total counts every sighting, so a piece found twice would leave
  // the set smaller.
  EXPECT_EQ(all.size(), total);
}

}  // namespace
}  // namespace anvil::test
