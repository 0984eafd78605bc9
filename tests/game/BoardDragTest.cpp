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

// The finger on the board: drags during glides, reserved pieces, drops on nothing and a second finger.
namespace anvil::test {
namespace {

class BoardDrag : public BoardFixture {};

struct GlideCase {
  const char* name;
  bool partnerShown;  // false: the partner is in a hidden pocket and glides onto the first piece
  bool holdFirst;     // which piece the finger takes during the glide
};

class FingerDuringGlide : public BoardDrag, public ::testing::WithParamInterface<GlideCase> {};

TEST_P(FingerDuringGlide, NeverLosesOrDoublesAPiece) {
  const GlideCase c = GetParam();
  StartPastGuide({{KIND_WEAPON, 20}});
  gm()._pocketCol[1]->SetActive(true);
  equip(0)._combineStarRate = 0;
  equip(0)._makeSaveRate = 0;
  MouseEventEquip* first = Spawn(0, 5, {-3.0f, -1.0f});
  MouseEventEquip* second = Spawn(0, 5, {3.0f, -1.0f});
  if (!c.partnerShown) PutInPocket(second, 2);
  Frames(1);
  gm().Combine(0);
  ASSERT_TRUE(first->_autoMoving && second->_autoMoving) << c.name;
  // The finger takes a piece once it can be seen: a partner from a hidden pocket first glides onto the board.
  Frames(c.partnerShown ? 2 : 11);
  if (!c.partnerShown) {
    ASSERT_GT(second->gameObject().Position().x, -5.0f) << c.name;
  }
  // The piece that glides: the first one with the partner shown (both glide to the middle), the partner
  // when it comes from a hidden pocket.
  MouseEventEquip* glider = c.partnerShown ? first : second;
  MouseEventEquip* held = c.holdFirst ? first : second;
  const Vec2 away{0.0f, -5.0f};
  engine().Touch().Down(held->_collider2D->WorldCenter());
  Frames(2);
  engine().Touch().Move(away);
  Frames(3);
  if (held == glider) {
    EXPECT_FALSE(first->_autoMoving) << c.name << ": the reservation is cleared at once";
    EXPECT_FALSE(second->_autoMoving) << c.name;
  }
  engine().Touch().Up(away);
  Frames(90);
  EXPECT_EQ(gm().PutNum(0), PieceCount(0)) << c.name;
  const int merged = TierCount(0, 6);
  if (held == glider) {
    EXPECT_EQ(merged, 0) << c.name << ": the automatic merge is aborted";
    EXPECT_EQ(TierCount(0, 5), 2) << c.name;
  } else {
    EXPECT_EQ(TierCount(0, 5) + 2 * merged, 2) << c.name << ": two sources or one result";
  }
  EXPECT_FALSE(first->_autoMoving) << c.name;
  EXPECT_FALSE(second->_autoMoving) << c.name;
  // With the reservations gone the two can still be merged by hand.
  if (TierCount(0, 5) == 2) {
    gm().CheckPocket(1);
    PutInPocket(second, 1);
    Frames(1);
    Drag(first->gameObject(), second->_collider2D->WorldCenter());
    Settle();
    EXPECT_EQ(TierCount(0, 6), 1) << c.name;
    EXPECT_EQ(gm().PutNum(0), PieceCount(0)) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FingerDuringGlide,
                         ::testing::Values(GlideCase{"hold_glider_to_middle", true, true},
                                           GlideCase{"hold_partner_of_middle", true, false},
                                           GlideCase{"hold_glider_from_pocket", false, false},
                                           GlideCase{"hold_target_of_pocket_glide", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardDrag, AManualDropOnAReservedPieceIsRefusedAndFreesBoth) {
  StartPastGuide({{KIND_WEAPON, 20}});
  equip(0)._combineStarRate = 0;
  equip(0)._makeSaveRate = 0;
  MouseEventEquip* b = Spawn(0, 5, {-3.0f, -1.0f});
  MouseEventEquip* c = Spawn(0, 5, {3.0f, -1.0f});
  MouseEventEquip* a = Spawn(0, 5, {0.0f, -5.0f});
  Frames(1);
  gm().Combine(0);  // reserves b and c, the first pair in board order
  ASSERT_TRUE(b->_autoMoving && c->_autoMoving);
  ASSERT_FALSE(a->_autoMoving);
  Drag(a->gameObject(), b->_collider2D->WorldCenter());
  EXPECT_FALSE(a->_autoMoving);
  EXPECT_FALSE(b->_autoMoving);
  Settle();
  EXPECT_EQ(TierCount(0, 5), 3) << "neither the drop nor the glide merged";
  EXPECT_EQ(TierCount(0, 6), 0);
  EXPECT_EQ(gm().PutNum(0), 3);
  EXPECT_FALSE(c->_autoMoving);
  gm().Combine(0);
  Settle();
  EXPECT_EQ(TierCount(0, 6), 1);
  EXPECT_EQ(TierCount(0, 5), 1);
  EXPECT_EQ(gm().PutNum(0), PieceCount(0));
}

// Pieces go back to their pool when merged and come out again as new pieces; the end of an old
// reservation must not cancel a new one on the same objects.
TEST_F(BoardDrag, AnOldReservationDoesNotCancelANewMergeOfReusedPieces) {
  StartPastGuide({{KIND_WEAPON, 20}});
  equip(0)._combineStarRate = 0;
  equip(0)._makeSaveRate = 0;
  MouseEventEquip* a = Spawn(0, 1, {-2.0f, -1.0f});
  MouseEventEquip* b = Spawn(0, 1, {2.0f, -1.0f});
  Frames(1);
  gm().Combine(0);
  Frames(30);
  ASSERT_EQ(TierCount(0, 2), 1);
  ASSERT_FALSE(a->gameObject().ActiveSelf());
  // Take tier-1 pieces from the pool until the two merged objects come back, and put those two on the board.
  const PrefabRef tier1 = equip(0).TierPrefab(1);
  std::vector<GameObject*> others;
  int back = 0;
  while (back < 2 && others.size() < 50) {
    GameObject* o = EquipObjectPool::current->GetObject(*tier1);
    if (o == &a->gameObject() || o == &b->gameObject()) {
      const float x = back == 0 ? -3.0f : 3.0f;
      equip(0).PlacePiece(*o, x, -4.0f, gm()._curPocket);
      gm().AddPieces(0);
      ++back;
    } else {
      others.push_back(o);
    }
  }
  ASSERT_EQ(back, 2);
  for (GameObject* o : others) EquipObjectPool::current->PoolObject(*o);
  Frames(25);  // the first reservation ends in a few frames, while the next glide runs
  gm().Combine(0);
  ASSERT_TRUE(a->_autoMoving && b->_autoMoving);
  Settle();
  EXPECT_EQ(TierCount(0, 1), 0) << "the second pair was merged";
  EXPECT_EQ(TierCount(0, 2), 2);
  EXPECT_EQ(gm().PutNum(0), PieceCount(0));
}

struct LooseDropCase {
  const char* name;
  Vec2 release;
  Vec2 expect;
};

class DropOnNothing : public BoardDrag, public ::testing::WithParamInterface<LooseDropCase> {};

TEST_P(DropOnNothing, ThePieceStaysInsideTheBoardAndGoesHomeAtTheNextSwitch) {
  const LooseDropCase c = GetParam();
  StartPastGuide({{KIND_WEAPON, 20}});
  gm()._pocketCol[1]->SetActive(true);
  MouseEventEquip* a = Spawn(0, 5, {-2.0f, -1.0f});
  Spawn(0, 6, {2.5f, -1.0f});
  const Vec2 home = a->oriPos;
  Drag(a->gameObject(), c.release);
  ExpectNear(a->gameObject().Position(), c.expect, c.name);
  EXPECT_EQ(a->oriPos, home) << c.name;
  EXPECT_EQ(PieceCount(0), 2) << c.name;
  EXPECT_EQ(gm().PutNum(0), 2) << c.name;
  gm().CheckPocket(2);
  Frames(1);
  gm().CheckPocket(1);
  Frames(1);
  EXPECT_EQ(a->gameObject().Position(), home) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, DropOnNothing,
                         ::testing::Values(LooseDropCase{"empty_spot", {1.0f, -4.0f}, {1.0f, -4.0f}},
                                           LooseDropCase{"other_tier", {2.5f, -1.0f}, {2.5f, -1.0f}},
                                           LooseDropCase{"past_the_top_right", {9.0f, 5.0f}, {4.0f, 1.0f}},
                                           LooseDropCase{"past_the_bottom_left", {-9.0f, -9.0f}, {-4.0f, -6.5f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardDrag, ASecondFingerIsIgnoredWhileOneIsHeld) {
  StartPastGuide({{KIND_WEAPON, 20}});
  MouseEventEquip* a = Spawn(0, 3, {-2.0f, -1.0f});
  MouseEventEquip* b = Spawn(0, 3, {2.0f, -1.0f});
  MouseEventEquip* c = Spawn(0, 3, {0.0f, -4.0f});
  Frames(1);
  const Vec2 bAt = b->gameObject().Position();
  engine().Touch().Down(a->_collider2D->WorldCenter());
  Frames(1);
  engine().Touch().Down(b->_collider2D->WorldCenter());
  Frames(1);
  EXPECT_TRUE(a->_mouseButtonDown);
  EXPECT_FALSE(b->_mouseButtonDown);
  engine().Touch().Move(c->gameObject().Position());
  Frames(1);
  EXPECT_EQ(b->gameObject().Position(), bAt);
  engine().Touch().Up(c->gameObject().Position());
  Settle();
  EXPECT_EQ(TierCount(0, 4), 1);
  EXPECT_EQ(TierCount(0, 3), 1);
  EXPECT_TRUE(b->gameObject().ActiveSelf());
  EXPECT_EQ(b->gameObject().Position(), bAt);
  EXPECT_EQ(gm().PutNum(0), PieceCount(0));
}

}  // namespace
}  // namespace anvil::test
