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

// Pockets: arranging, switching, drops on the pocket buttons, merges across pockets and results that land
// after a switch.
namespace anvil::test {
namespace {

class BoardPockets : public BoardFixture {};

// A pocket has 32 slots, so the number of open pockets decides whether the pieces fit: 33 pieces
// need two and 65 need three. With `refused` set, the arrangement must leave everything untouched.
struct ArrangeCase {
  const char* name;
  int pieces;
  int pocketsShown;
  int currentPocket;
  bool offset;  // the touch circle sits off the object's position
  bool refused;
};

class Arranging : public BoardPockets, public ::testing::WithParamInterface<ArrangeCase> {};

TEST_P(Arranging, LaysPiecesOnTheSlotsPocketByPocketInTierOrder) {
  const ArrangeCase c = GetParam();
  StartPastGuide({{KIND_WEAPON, 40}});
  // Opens exactly the first `pocketsShown` pockets and closes the rest, whatever the start of the
  // game left open.
  for (int p = 0; p < 3; ++p) gm()._pocketCol[static_cast<size_t>(p)]->SetActive(p < c.pocketsShown);
  const Vec2 pivot = c.offset ? Vec2{0.15f, -0.2f} : Vec2{};
  // Pieces from index 96 on are the weakest (tier 1), so they are the ones left where they are.
  std::vector<MouseEventEquip*> spawned;
  for (int i = 0; i < c.pieces; ++i) {
    // Stepping by 7 modulo 30 shuffles the tiers so that spawn order is not already the sorted
    // order: the first pieces get 2, 9, 16, 23, 30, 7. Each run of 30 pieces covers tiers 2 to 31
    // once, so more pieces than that bring equal tiers as well.
    const int tier = i < 96 ? 2 + (i * 7) % 30 : 1;
    MouseEventEquip* p = Spawn(0, tier, {-3.0f + 0.05f * static_cast<float>(i % 100), -5.5f + 0.04f * static_cast<float>(i % 100)});
    if (c.offset) {
      // The collider offset and `_pivot` have to agree. The arrangement places the circle, not the
      // object, on the slot, so with this pivot a slot at (0, 0) means a home at (-0.15, 0.2).
      p->_collider2D->SetOffset(pivot);
      p->_pivot = pivot;
    }
    spawned.push_back(p);
  }
  // The pieces were spawned in pocket 1, so this switch parks them all before the arrangement.
  // With 40 pieces, 32 then belong in the hidden pocket 1 and 8 in the shown pocket 2.
  if (c.currentPocket != 1) {
    gm().CheckPocket(c.currentPocket);
    Frames(1);
    ASSERT_EQ(gm()._curPocket, c.currentPocket);
  }
  // Recorded after the pocket switch, because the switch itself moves pieces.
  std::vector<std::pair<Vec2, int>> before;
  for (auto* p : spawned) before.emplace_back(p->gameObject().Position(), p->pocketNum);
  (void)Requests();
  gm().FirstArray(0);

  // A refusal is all or nothing: with 33 pieces and one open pocket, not even the 32 that would
  // fit may move.
  if (c.refused) {
    EXPECT_TRUE(Has(Requests(), "CautionPopUp", 7)) << c.name;
    for (size_t i = 0; i < spawned.size(); ++i) {
      EXPECT_EQ(spawned[i]->gameObject().Position(), before[i].first) << c.name << " piece " << i;
      EXPECT_EQ(spawned[i]->pocketNum, before[i].second) << c.name << " piece " << i;
    }
    return;
  }
  EXPECT_FALSE(Has(Requests(), "CautionPopUp", 7)) << c.name;
  const auto& slots = gm()._arryPos;
  ASSERT_EQ(slots.size(), 32u);
  // Every arranged piece on its own slot of its pocket; read pocket by pocket, slot by slot, the tiers
  // never rise.
  std::map<std::pair<int, size_t>, MouseEventEquip*> bySlot;
  for (size_t i = 0; i < spawned.size(); ++i) {
    MouseEventEquip* p = spawned[i];
    // Tier 1 is given only from index 96 on, so it identifies the pieces for which three full
    // pockets leave no slot.
    if (p->tearLevel == 1) {
      EXPECT_EQ(p->gameObject().Position(), before[i].first) << c.name << ": piece past 96 moved";
      EXPECT_EQ(p->pocketNum, before[i].second) << c.name << ": piece past 96 changed pocket";
      continue;
    }
    // Worked out from the home rather than the current position, so that it also holds for pieces
    // parked in a hidden pocket.
    const Vec2 circle = p->oriPos + p->_pivot;
    // The slot count stands for "not found"; the assertion after the loop fails if no slot
    // matched.
    size_t slot = slots.size();
    for (size_t s = 0; s < slots.size(); ++s) {
      if ((slots[s] - circle).Length() < 1e-4f) slot = s;
    }
    ASSERT_LT(slot, slots.size()) << c.name << ": piece " << i << " is not on a slot";
    // The pocket is part of the key because the pockets share the same slot positions; emplace
    // reports false when two pieces claim one slot of one pocket.
    EXPECT_TRUE(bySlot.emplace(std::make_pair(p->pocketNum, slot), p).second) << c.name << ": slot used twice";
    ExpectNear(p->_movePos, p->oriPos - Vec2{MouseEventEquip::PARK_OFFSET, 0.0f}, c.name);
    if (p->pocketNum == gm()._curPocket) {
      ExpectNear(p->_collider2D->WorldCenter(), slots[slot], std::string(c.name) + ": circle on its slot");
    } else {
      ExpectNear(p->gameObject().Position(), p->_movePos, std::string(c.name) + ": parked while hidden");
    }
  }
  const int arranged = std::min(c.pieces, 96);
  ASSERT_EQ(static_cast<int>(bySlot.size()), arranged) << c.name;
  int index = 0;
  // Higher than any tier spawned here, so the first piece passes the comparison.
  int lastTier = 1000;
  // The map is ordered by pocket and then by slot, so this walk follows the filling order.
  for (const auto& [where, p] : bySlot) {
    // Comparing with the running index also rules out gaps: item 40 must be in pocket 2 (40 / 32 +
    // 1) on slot 8 (40 % 32).
    EXPECT_EQ(where.first, index / 32 + 1) << c.name << " item " << index;
    EXPECT_EQ(static_cast<int>(where.second), index % 32) << c.name << " item " << index;
    // Equal tiers may follow each other in any order; only a rise is an error.
    EXPECT_LE(p->tearLevel, lastTier) << c.name << " item " << index;
    lastTier = p->tearLevel;
    ++index;
  }
}

// The sizes lie on both sides of each limit: 32 and 33, 64 and 65, and 100 for more than all three
// pockets hold.
INSTANTIATE_TEST_SUITE_P(Table, Arranging,
                         ::testing::Values(ArrangeCase{"one", 1, 1, 1, false, false},
                                           ArrangeCase{"first_full", 32, 1, 1, false, false},
                                           ArrangeCase{"needs_second", 33, 1, 1, false, true},
                                           ArrangeCase{"second", 33, 2, 1, false, false},
                                           ArrangeCase{"two_full", 64, 2, 1, false, false},
                                           ArrangeCase{"needs_third", 65, 2, 1, false, true},
                                           ArrangeCase{"third", 65, 3, 1, false, false},
                                           ArrangeCase{"past_96", 100, 3, 1, false, false},
                                           ArrangeCase{"from_second_pocket", 40, 2, 2, false, false},
                                           ArrangeCase{"touch_offset", 5, 1, 1, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardPockets, PocketSwitchWaitsAFrameThenSendsPiecesHomeOrParksThem) {
  StartPastGuide({{KIND_WEAPON, 10}});
  gm()._pocketCol[1]->SetActive(true);
  MouseEventEquip* a = Spawn(0, 3, {-2.0f, -1.0f});
  MouseEventEquip* b = Spawn(0, 4, {2.0f, -3.0f});
  // PutInPocket runs MoveEvent at once, so the piece is parked without a pocket switch or a frame
  // in between.
  PutInPocket(b, 2);
  ExpectNear(b->gameObject().Position(), {2.0f - 15.0f, -3.0f}, "parked in hidden pocket 2");

  // The finger on the pocket button: the switch comes one frame after the click.
  const Vec2 button = gm()._pocketCol[1]->Position();
  engine().Touch().Down(button);
  Frames(1);
  engine().Touch().Up(button);
  // This frame handles the release as a click on the button; the switch itself is seen only after
  // the next one.
  Frames(1);
  EXPECT_EQ(gm()._curPocket, 1) << "the switch waits one frame";
  EXPECT_EQ(a->gameObject().Position(), a->oriPos);
  Frames(1);
  EXPECT_EQ(gm()._curPocket, 2);
  EXPECT_EQ(a->gameObject().Position(), a->_movePos);
  EXPECT_EQ(b->gameObject().Position(), b->oriPos);
  EXPECT_EQ(gm()._pocketBack->LocalPosition(), gm()._backPos[1]->LocalPosition());

  // The pocket button with its 0.3 s wait.
  gm().PocketActiveBtn(1);
  // At 60 frames a second the 0.3 s wait is 18 frames. After 12 the old pocket must still be
  // shown, and after 22 in all the switch must be done.
  Frames(12);
  EXPECT_EQ(gm()._curPocket, 2);
  Frames(10);
  EXPECT_EQ(gm()._curPocket, 1);
  EXPECT_EQ(a->gameObject().Position(), a->oriPos);
  EXPECT_EQ(b->gameObject().Position(), b->_movePos);
}

TEST_F(BoardPockets, APieceDroppedOnAPocketButtonMovesThere) {
  StartPastGuide({{KIND_WEAPON, 10}});
  gm()._pocketCol[1]->SetActive(true);
  Frames(1);
  MouseEventEquip* a = Spawn(0, 3, {-2.0f, -1.0f});
  MouseEventEquip* b = Spawn(0, 4, {2.0f, -3.0f});
  const Vec2 homeA = a->oriPos;
  const Vec2 homeB = b->oriPos;
  (void)sounds().TakePlayed();

  // The button array is indexed from zero, so index 1 is the button of pocket 2.
  Drag(a->gameObject(), gm()._pocketCol[1]->Position());
  EXPECT_EQ(a->pocketNum, 2);
  EXPECT_EQ(a->gameObject().Position(), a->_movePos) << "the hidden pocket parks it";
  EXPECT_EQ(a->oriPos, homeA) << "its home is kept for when the pocket is shown";
  auto played = sounds().TakePlayed();
  EXPECT_TRUE(Played(played, "button"));
  EXPECT_FALSE(Played(played, "error"));

  // Dropped on the button of the pocket it is in: the error sound, and it goes home.
  Drag(b->gameObject(), gm()._pocketCol[0]->Position());
  EXPECT_EQ(b->pocketNum, 1);
  EXPECT_EQ(b->gameObject().Position(), homeB);
  EXPECT_TRUE(Played(sounds().TakePlayed(), "error"));

  // Showing pocket 2 proves that the move changed only the piece's pocket: it returns to the home
  // it had in pocket 1.
  gm().CheckPocket(2);
  Frames(1);
  EXPECT_EQ(a->gameObject().Position(), homeA);
  EXPECT_EQ(gm().PutNum(0), PieceCount(0));
}

// A pocket holds as many objects as it has slots: a full one turns a star away as it turns a piece away.
TEST_F(BoardPockets, AFullPocketTurnsAStarAway) {
  StartPastGuide({{KIND_WEAPON, 10}});
  gm()._pocketCol[1]->SetActive(true);
  // The board's limit is set well above the 32 pieces, so that the pocket's slots are what turns
  // the star away.
  gm()._maxPutNum = 64;
  // Pocket 2 full: 32 pieces moved there.
  for (int i = 0; i < 32; ++i) Spawn(KIND_WEAPON, 2 + i % 8, {-3.0f + 0.2f * static_cast<float>(i % 30), -5.0f})->pocketNum = 2;
  MouseEventEquip* star = SpawnStar(KIND_WEAPON, {0.0f, -2.0f});
  Frames(1);
  const Vec2 home = star->oriPos;
  (void)Requests();
  Drag(star->gameObject(), gm()._pocketCol[1]->Position());
  EXPECT_TRUE(Has(Requests(), "CautionPopUp", CAUTION_BAG_FULL));
  // The refused star must keep both its pocket and its place; changing the number alone would make
  // it vanish at the next switch.
  EXPECT_EQ(star->pocketNum, 1);
  EXPECT_EQ(star->gameObject().Position(), home);
}

// Stars beyond the slots of the open pockets do not stop the pieces from being arranged: the pieces and the
// stars that fit take the slots, the other stars stay where they are.
TEST_F(BoardPockets, StarsBeyondTheOpenSlotsStayWhereTheyAre) {
  StartPastGuide({{KIND_WEAPON, 10}});
  gm()._maxPutNum = 32;
  std::vector<MouseEventEquip*> pieces, starsOn;
  for (int i = 0; i < 30; ++i) pieces.push_back(Spawn(KIND_WEAPON, 2 + i % 8, {-3.0f + 0.2f * static_cast<float>(i), -5.0f}));
  for (int i = 0; i < 5; ++i) starsOn.push_back(SpawnStar(KIND_WEAPON, {-2.0f + 0.5f * static_cast<float>(i), -1.0f}));
  Frames(1);
  std::vector<Vec2> before;
  for (auto* s : starsOn) before.push_back(s->gameObject().Position());
  (void)Requests();
  gm().ClickArrayBtn();
  const auto& slots = gm()._arryPos;
  // Compares the touch circle with the slots, as the arrangement aligns the circle and not the
  // object's own position.
  auto onASlot = [&](MouseEventEquip* p) {
    for (const Vec2& slot : slots) {
      if ((p->_collider2D->WorldCenter() - slot).Length() < 1e-4f) return true;
    }
    return false;
  };
  for (auto* p : pieces) EXPECT_TRUE(onASlot(p)) << "every piece is arranged";
  int starsOnSlots = 0, starsLeft = 0;
  // Which stars get a slot is left open; the test fixes only how many do, and that the others have
  // not moved.
  for (size_t i = 0; i < starsOn.size(); ++i) {
    if (onASlot(starsOn[i])) {
      ++starsOnSlots;
    } else {
      EXPECT_EQ(starsOn[i]->gameObject().Position(), before[i]) << "a star that does not fit stays where it was";
      ++starsLeft;
    }
  }
  // The 30 pieces come first and leave 2 of the 32 slots, so 2 of the 5 stars fit and 3 stay.
  EXPECT_EQ(starsOnSlots, 2);
  EXPECT_EQ(starsLeft, 3);
  // The warning comes although the arrangement went ahead, unlike the case of too many pieces,
  // where nothing is moved.
  EXPECT_TRUE(Has(Requests(), "CautionPopUp", CAUTION_POCKET_CLOSED)) << "the player is told a pocket is closed";
}

// With both pieces shown they meet in the middle; with one shown the result goes to that one; with
// both hidden it goes to the first. A switch during the glide changes none of this.
struct PocketMergeCase {
  const char* name;
  int firstPocket;   // pocket of the piece the combine picks first (the earlier one)
  int secondPocket;  // pocket of its partner
  int expectPocket;
  int expectHome;    // 0: first's home, 1: second's home, 2: their midpoint
  int switchTo = 0;  // a pocket the player switches to while the pieces glide; 0: none
};

class PocketMerge : public BoardPockets, public ::testing::WithParamInterface<PocketMergeCase> {};

TEST_P(PocketMerge, TheResultLandsInThePocketOfThePieceThatStayed) {
  const PocketMergeCase c = GetParam();
  StartPastGuide({{KIND_WEAPON, 20}});
  gm()._pocketCol[1]->SetActive(true);
  gm()._pocketCol[2]->SetActive(true);
  equip(0)._combineStarRate = 0;
  MouseEventEquip* first = Spawn(0, 5, {-2.0f, -1.0f});
  MouseEventEquip* second = Spawn(0, 5, {2.0f, -3.0f});
  PutInPocket(first, c.firstPocket);
  PutInPocket(second, c.secondPocket);
  // Copied before the merge, because merged pieces go back to their pool and their own values can
  // no longer be relied on. With these homes the midpoint is (0, -2).
  const Vec2 homes[] = {first->oriPos, second->oriPos, (first->oriPos + second->oriPos) * 0.5f};
  Frames(1);
  // Combine takes pairs in board order, so the piece spawned first is the one it picks first.
  gm().Combine(0);
  if (c.switchTo != 0) {
    // Two frames let the glide begin, so the switch happens in the middle of it and not before.
    Frames(2);
    gm().CheckPocket(c.switchTo);
  }
  Settle();
  ASSERT_EQ(TierCount(0, 6), 1) << c.name;
  EXPECT_EQ(TierCount(0, 5), 0) << c.name;
  EXPECT_EQ(gm().PutNum(0), PieceCount(0)) << c.name;
  MouseEventEquip* result = nullptr;
  for (auto* p : Pieces(0)) {
    if (p->tearLevel == 6) result = p;
  }
  EXPECT_EQ(result->pocketNum, c.expectPocket) << c.name;
  const Vec2 home = homes[c.expectHome];
  ExpectNear(result->oriPos, home, std::string(c.name) + ": home");
  // A result in a hidden pocket must be parked from the start, and its pocket is then opened to
  // see it at home. In hidden_then_shown the player has already switched to pocket 2, so this step
  // is skipped.
  if (c.expectPocket != gm()._curPocket) {
    ExpectNear(result->gameObject().Position(), home - Vec2{15.0f, 0.0f}, std::string(c.name) + ": born parked");
    gm().CheckPocket(c.expectPocket);
    Frames(1);
  }
  ExpectNear(result->gameObject().Position(), home, std::string(c.name) + ": visible at home");
}

INSTANTIATE_TEST_SUITE_P(Table, PocketMerge,
                         ::testing::Values(PocketMergeCase{"both_shown", 1, 1, 1, 2},
                                           PocketMergeCase{"only_first_shown", 1, 2, 1, 0},
                                           PocketMergeCase{"only_second_shown", 3, 1, 1, 1},
                                           PocketMergeCase{"both_hidden_apart", 2, 3, 2, 0},
                                           PocketMergeCase{"both_hidden_together", 3, 3, 3, 0},
                                           PocketMergeCase{"both_shown_then_switched", 1, 1, 1, 2, 2},
                                           PocketMergeCase{"only_first_then_switched", 1, 2, 1, 0, 2},
                                           PocketMergeCase{"only_second_then_switched", 2, 1, 1, 1, 3},
                                           PocketMergeCase{"hidden_then_shown", 2, 2, 2, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The three ways in which a new piece appears with a delay after the action that makes it.
enum class Source { Merge, Stars, Bag };

struct LateSwitchCase {
  const char* name;
  Source source;
};

class SwitchBeforeTheResultLands : public BoardPockets, public ::testing::WithParamInterface<LateSwitchCase> {};

// The player switches pockets in the quarter second between a merge (or an opened bag) and its result:
// the result still belongs where it was made and shows there when that pocket comes back.
TEST_P(SwitchBeforeTheResultLands, TheResultKeepsTheHomeWhereItWasMade) {
  const LateSwitchCase c = GetParam();
  StartPastGuide({{KIND_WEAPON, 20}});
  gm()._pocketCol[1]->SetActive(true);
  equip(0)._combineStarRate = 0;
  equip(0)._makeSaveRate = 0;
  const Vec2 at{1.0f, -3.0f};
  std::set<MouseEventEquip*> before;
  if (c.source == Source::Merge) {
    MouseEventEquip* a = Spawn(0, 4, {-2.0f, -1.0f});
    Spawn(0, 4, at);
    Frames(1);
    // The result belongs where the piece was dropped, so `at` is its expected home.
    Drag(a->gameObject(), at);
  } else if (c.source == Source::Stars) {
    stars().CreateDefultEquip(0, 0);
    stars().CreateDefultEquip(0, 0);
    Settle();
    auto both = Pieces(0);
    ASSERT_EQ(both.size(), 2u);
    // Position and home are both set: moving the object alone would leave its old home, and the
    // next switch would send it back there.
    both[1]->gameObject().SetPosition(at);
    both[1]->SetHome(at);
    Frames(1);
    Drag(both[0]->gameObject(), at);
    // TakeGiftCard runs no frame after the take, so the switch below still comes before the piece
    // lands.
    TakeGiftCard();
  } else {
    // The bag is opened step by step because OpenBag ends with Settle, which would let the piece
    // land before the switch.
    PlaceBag(0, 7, at);
    Frames(1);
    engine().Touch().Down(at);
    Frames(1);
    engine().Touch().Up(at);
    Frames(1);
  }
  gm().CheckPocket(2);
  // Pocket 2 is shown while the piece lands, so using the current pocket at landing time instead
  // of the one where it was made would fail below.
  Settle();
  ASSERT_EQ(gm()._curPocket, 2) << c.name;
  ASSERT_EQ(PieceCount(0), 1) << c.name;
  MouseEventEquip* result = nullptr;
  for (auto* p : Pieces(0)) {
    // A star has no tier above 0, so this picks out the forged piece.
    if (p->tearLevel > 0) result = p;
  }
  EXPECT_EQ(result->pocketNum, 1) << c.name;
  ExpectNear(result->oriPos, at, std::string(c.name) + ": home where it was made");
  // Made at (1, -3), it waits at (-14, -3) while pocket 1 is hidden.
  ExpectNear(result->gameObject().Position(), at - Vec2{15.0f, 0.0f}, std::string(c.name) + ": parked");
  gm().CheckPocket(1);
  Frames(1);
  ExpectNear(result->gameObject().Position(), at, std::string(c.name) + ": shown at home");
  EXPECT_EQ(gm().PutNum(0), PieceCount(0)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, SwitchBeforeTheResultLands,
                         ::testing::Values(LateSwitchCase{"merge", Source::Merge}, LateSwitchCase{"stars", Source::Stars},
                                           LateSwitchCase{"goblin_bag", Source::Bag}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every object of a tab comes back in the pocket it was saved in, laid out on that pocket's slots; a save
// that kept no pockets is arranged pocket by pocket in tier order, as before.
TEST_F(BoardPockets, ARestartPutsEachObjectBackInItsPocket) {
  StartPastGuide({{KIND_WEAPON, 10}}, {{"BCN", 3}});
  NoStars();
  ASSERT_TRUE(gm()._pocketCol[2]->ActiveSelf());
  struct Placed {
    int tier;  // 0: a star
    int pocket;
  };
  const std::vector<Placed> board = {{5, 1}, {3, 1}, {0, 1}, {4, 2}, {0, 2}, {0, 3}, {2, 3}};
  for (const Placed& p : board) {
    MouseEventEquip* o = p.tier == 0 ? SpawnStar(0, {0.0f, -2.0f}) : Spawn(0, p.tier, {0.0f, -2.0f});
    PutInPocket(o, p.pocket);
  }
  auto held = [&] {
    std::multiset<std::pair<int, int>> out;
    for (auto* p : Pieces(0)) out.insert({p->tearLevel, p->pocketNum});
    return out;
  };
  const auto before = held();
  SaveNow();
  Restart();
  EXPECT_EQ(held(), before);
  // Laid out on the slots of their own pocket: no two on one slot, the shown pocket's at home.
  std::set<std::pair<int, std::pair<float, float>>> slots;
  for (auto* p : Pieces(0)) {
    EXPECT_TRUE(slots.insert({p->pocketNum, {p->oriPos.x, p->oriPos.y}}).second) << "slot used twice";
    if (p->pocketNum == gm()._curPocket) {
      EXPECT_EQ(p->gameObject().Position(), p->oriPos);
    } else {
      EXPECT_EQ(p->gameObject().Position(), p->_movePos);
    }
  }

  // The same board saved by a version that kept no pockets: one pocket after the other, in tier order.
  std::vector<std::pair<std::string, SaveValue>> old = {{"LC0", static_cast<int>(board.size())}};
  for (size_t i = 0; i < board.size(); ++i) old.emplace_back("0FLv" + std::to_string(i), board[i].tier);
  FreshGame("pockets-old");
  StartPastGuide({}, old);
  for (auto* p : Pieces(0)) EXPECT_EQ(p->pocketNum, 1) << "tier " << p->tearLevel;
}

}  // namespace
}  // namespace anvil::test
