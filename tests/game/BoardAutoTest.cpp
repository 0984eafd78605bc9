/*
 * Runs three table-driven checks on tab 0: the timed maker, a make that may bring a second piece,
 * and the automatic merge of a pair. Each test starts past the guide, places its pieces with
 * Spawn, pins the random rates, triggers the action and calls Settle before it counts what lies on
 * the tab. A make raises PutNum before its pieces land, so each test also compares PutNum with
 * PieceCount once the board is at rest, which catches a count that drifted from the pieces.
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

// The automatic maker, the second piece of a make and the automatic combine.
namespace anvil::test {
namespace {

class BoardAuto : public BoardFixture {};

struct AutoMakeCase {
  const char* name;
  int capacity;     // _maxPutNum, with two pieces already on the tab
  int stock;        // _curMakeNum
  int expectMakes;  // over two rounds of the timer
};

class AutoMaker : public BoardAuto, public ::testing::WithParamInterface<AutoMakeCase> {};

TEST_P(AutoMaker, CountsDownFiresAfterItsDelayAndRestarts) {
  const AutoMakeCase c = GetParam();
  StartPastGuide({{KIND_WEAPON, 10}});
  Spawn(0, 4, {-3.0f, 0.0f});
  Spawn(0, 5, {3.0f, 0.0f});
  gm()._maxPutNum = c.capacity;
  gm().SetMakeCount(c.stock);
  gm()._makeNum = c.stock;
  gm()._makeTime = 1.0e6f;  // no refill during the test
  gm()._starRate = 1000;    // automatic makes never bring a star
  gm().doubleRate = 0;
  (void)Requests();
  GameObject* icon = gm()._autoIcon[0];
  auto* maker = icon->GetComponent<AutoMakeOnOff>();
  maker->SetDelay(3.0f);
  maker->Start(3.0f);
  icon->SetActive(true);

  // Read before the first frame, so the countdown must already show its full delay here. Later
  // texts are added only when they change, which makes one entry per shown second.
  std::vector<std::string> shown{maker->_timerCountText->GetText()};
  std::vector<int> fireFrames;
  int count = gm().PutNum(0);
  // 390 frames at 60 a second are 6.5 seconds: two rounds of three seconds and a margin, too short
  // for a third make at frame 540.
  for (int frame = 1; frame <= 6 * 60 + 30; ++frame) {
    Frames(1);
    const std::string& text = maker->_timerCountText->GetText();
    if (text != shown.back()) shown.push_back(text);
    if (gm().PutNum(0) != count) {
      count = gm().PutNum(0);
      fireFrames.push_back(frame);
    }
  }
  const std::vector<std::string> round = {"00:03", "00:02", "00:01"};
  // Must stop the test when it fails, since the iterator ranges below reach six entries into the
  // list.
  ASSERT_GE(shown.size(), 6u) << c.name;
  EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 3), round) << c.name;
  // Holds for the full tab and the empty stock too: the countdown starts over even when its round
  // made nothing.
  EXPECT_EQ(std::vector<std::string>(shown.begin() + 3, shown.begin() + 6), round) << c.name << ": restarted";
  EXPECT_EQ(static_cast<int>(fireFrames.size()), c.expectMakes) << c.name;
  for (size_t i = 0; i < fireFrames.size(); ++i) {
    // The first make is due at frame 180 and the second at 360, each with three frames of
    // tolerance.
    const int due = 3 * 60 * static_cast<int>(i + 1);
    EXPECT_NEAR(fireFrames[i], due, 3) << c.name << " make " << i;
  }
  Settle();
  EXPECT_EQ(gm().CurMakeNum(), c.stock - c.expectMakes) << c.name;
  EXPECT_EQ(PieceCount(0), 2 + c.expectMakes) << c.name;
  EXPECT_EQ(gm().PutNum(0), PieceCount(0)) << c.name;
  EXPECT_EQ(TierCount(0, 0), 0) << c.name << ": no star from an automatic make";
  const auto asked = Requests();
  EXPECT_FALSE(Has(asked, "CautionPopUp", 2)) << c.name << ": a full tab is skipped silently";
  EXPECT_FALSE(Has(asked, "AdsUpLevel", 90)) << c.name << ": an empty stock is skipped silently";
}

// With two pieces placed, capacity 3 leaves room for one make, so the second round passes without
// one although four makes remain in stock.
INSTANTIATE_TEST_SUITE_P(Table, AutoMaker,
                         ::testing::Values(AutoMakeCase{"room_and_makes", 20, 5, 2},
                                           AutoMakeCase{"one_make_left", 20, 1, 1},
                                           AutoMakeCase{"one_place_left", 3, 5, 1},
                                           AutoMakeCase{"tab_full", 2, 5, 0},
                                           AutoMakeCase{"stock_empty", 20, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DoubleCase {
  const char* name;
  int capacity;
  int doubleRate;
  int expectPieces;
};

class SecondPiece : public BoardAuto, public ::testing::WithParamInterface<DoubleCase> {};

TEST_P(SecondPiece, NeedsRoomForBoth) {
  const DoubleCase c = GetParam();
  StartPastGuide({{KIND_WEAPON, 10}});
  Spawn(0, 6, {0.0f, 0.0f});
  gm()._maxPutNum = c.capacity;
  gm().doubleRate = c.doubleRate;
  gm()._starRate = 0;
  gm().SetMakeCount(5);
  gm().ClickMakeButton();
  EXPECT_EQ(gm().PutNum(0), 1 + c.expectPieces) << c.name << ": the count rises before the pieces land";
  EXPECT_EQ(gm().CurMakeNum(), 4) << c.name << ": one make, whatever lands";
  Settle();
  // The piece placed at the start is of tier 6, so tier 1 counts only what this press made.
  EXPECT_EQ(TierCount(0, 1), c.expectPieces) << c.name;
  EXPECT_EQ(gm().PutNum(0), PieceCount(0)) << c.name;
}

// One piece is already there: capacity 2 leaves one place, so even a certain double lands a single
// piece, while capacity 3 takes both.
INSTANTIATE_TEST_SUITE_P(Table, SecondPiece,
                         ::testing::Values(DoubleCase{"last_place", 2, 1000, 1}, DoubleCase{"two_places", 3, 1000, 2},
                                           DoubleCase{"much_room", 20, 1000, 2}, DoubleCase{"never", 20, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CombineCase {
  const char* name;
  std::vector<int> tiers;
  int heldIndex;  // -1: no finger
  int calls;
  // A multiset, because the places of the pieces don't matter but the number of equal tiers does.
  std::multiset<int> expect;
};

class CombinePick : public BoardAuto, public ::testing::WithParamInterface<CombineCase> {};

TEST_P(CombinePick, MergesTheHighestFreePair) {
  const CombineCase c = GetParam();
  StartPastGuide({{KIND_WEAPON, 79}});
  // With both rates at zero, chance can't change the outcome, and a pair of tier n gives exactly
  // one piece of tier n + 1.
  equip(0)._combineStarRate = 0;
  equip(0)._makeSaveRate = 0;
  std::vector<MouseEventEquip*> placed;
  for (size_t i = 0; i < c.tiers.size(); ++i) {
    placed.push_back(Spawn(0, c.tiers[i], {-3.0f + 2.0f * static_cast<float>(i % 4), 0.0f - 2.0f * static_cast<float>(i / 4)}));
  }
  Frames(1);
  if (c.heldIndex >= 0) {
    engine().Touch().Down(placed[static_cast<size_t>(c.heldIndex)]->_collider2D->WorldCenter());
    Frames(1);
  }
  // No frame runs between the calls, so a second call meets the pair of the first one still under
  // way and has to leave it alone.
  for (int i = 0; i < c.calls; ++i) gm().Combine(0);
  Settle();
  EXPECT_EQ(Tiers(0), c.expect) << c.name;
  if (c.heldIndex >= 0) {
    EXPECT_TRUE(placed[static_cast<size_t>(c.heldIndex)]->gameObject().ActiveSelf()) << c.name << ": held piece kept";
    engine().Touch().Up(placed[static_cast<size_t>(c.heldIndex)]->_collider2D->WorldCenter());
    Settle();
  }
  EXPECT_EQ(gm().PutNum(0), PieceCount(0)) << c.name;
}

// With one 5 held, the other has no free partner, so the fours merge and {5, 5, 4, 4} becomes {5,
// 5, 5}. Two calls on {5, 5, 5} merge one pair and find nothing for the third piece, giving {6,
// 5}.
INSTANTIATE_TEST_SUITE_P(
    Table, CombinePick,
    ::testing::Values(CombineCase{"fives_before_fours", {5, 5, 4, 4}, -1, 1, {6, 4, 4}},
                      CombineCase{"fours_in_any_order", {4, 5, 4, 3}, -1, 1, {5, 5, 3}},
                      CombineCase{"held_piece_ignored", {5, 5, 4, 4}, 0, 1, {5, 5, 5}},
                      CombineCase{"top_tier_ignored", {79, 79, 3, 3}, -1, 1, {79, 79, 4}},
                      CombineCase{"no_pair", {5, 4, 3}, -1, 1, {5, 4, 3}},
                      CombineCase{"one_piece", {5}, -1, 1, {5}},
                      CombineCase{"reserved_ignored", {5, 5, 5, 5}, -1, 2, {6, 6}},
                      CombineCase{"reserved_leave_none", {5, 5, 5}, -1, 2, {6, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace anvil::test
