/*
 * Runs the forge board in a full play scene: automatic makes, arranging, pockets, merges, goblin
 * bags, saving, and the book, pets and map that follow a new highest tier. Most tests seed a save,
 * start play, put pieces down with Spawn or OpenBag, act through the game manager or the touch
 * input, and then let frames pass until the board is at rest. Delayed steps are the main subject,
 * since a switch, a finger or a restart may come between a merge and its result. The recurring
 * check is that PutNum, the game's own count, equals the pieces really on the tab.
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

namespace anvil::test {
namespace {

// For positions that come out of arithmetic, such as midpoints and parking offsets. Where a piece
// should hold exactly the position it had, the tests compare with EXPECT_EQ instead.
void ExpectNear(Vec2 actual, Vec2 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

// Shared helpers for the tests below. They reach into public fields of the game's components, so a
// test can place a state that would take long to play up to.
class ForgeBoardMore : public BoardFixture {
 protected:
  SoundManager& sounds() { return Get<SoundManager>("Main/SoundManager"); }
  OrvikManager& orvik() { return Get<OrvikManager>("Main/OrvikManager"); }
  StageManager& stages() { return Get<StageManager>("Main/StageManager"); }
  WeaponBook& book(int kind) { return *equip(kind)._weaponBook; }

  // Quits the running game the way the player would and starts it again from the same save folder.
  void Restart() {
    // Quit needs the session alive, so it comes before the reset. The reset destroys the whole
    // scene: pieces, pages and sprites fetched before Restart() dangle afterwards and must be
    // looked up again.
    engine().Quit();
    session_.reset();
    StartPlay();
  }
  // Writes every board through the save hub's time-save event and lets the writes reach the disk.
  void SaveNow() {
    SaveLoadData::TimeSaveEvent.Raise();
    Frames(1);
  }
  // Moves a piece into a pocket and lets it take its place there, as a drop on the pocket button does.
  static void PutInPocket(MouseEventEquip* piece, int pocket) {
    // The pocket number has to be set first, because MoveEvent places the piece by it: at home if
    // that pocket is shown, parked off the board if it is hidden.
    piece->pocketNum = pocket;
    piece->MoveEvent();
  }
  // A multiset ignores board order but keeps duplicates, so a lost or doubled piece shows up.
  // Stars are pieces of tier 0.
  std::multiset<int> Tiers(int kind) {
    std::multiset<int> out;
    for (auto* p : Pieces(kind)) out.insert(p->tearLevel);
    return out;
  }
  // A sealed goblin bag of `tier` on tab `kind` at `at`; touching it opens it.
  GameObject* PlaceBag(int kind, int tier, Vec2 at) {
    // The bag comes from the pool, so its tier, tab and position are all set before it is
    // activated.
    GameObject* bag = CObjectPool::current->GetObject(*gm()._goblineBagPrefab);
    bag->GetComponent<MouseEventGobline>()->tearLevel = tier;
    bag->SetParent(gm()._tapForder[static_cast<size_t>(kind)]);
    bag->SetPosition(at);
    bag->SetActive(true);
    return bag;
  }
  // Opens a goblin bag of `tier` on the current tab with the finger and lets its piece land.
  void OpenBag(int tier) {
    // The bag lands on the current tab, so a test for another kind calls ClickEquipBtn first. The
    // spot must be free, as the finger goes down on whatever lies there.
    const Vec2 at{0.0f, -2.0f};
    PlaceBag(gm()._curTap, tier, at);
    Frames(1);
    engine().Touch().Down(at);
    Frames(1);
    engine().Touch().Up(at);
    Settle();
  }
  std::vector<GameObject*> Bags(int kind) {
    std::vector<GameObject*> out;
    GameObject* folder = gm()._tapForder[static_cast<size_t>(kind)];
    for (size_t i = 0; i < folder->ChildCount(); ++i) {
      GameObject& c = folder->Child(i);
      // Inactive children are left out, so a bag that has been opened and put away is no longer
      // counted.
      if (c.ActiveSelf() && c.GetComponent<MouseEventGobline>()) out.push_back(&c);
    }
    return out;
  }
  // Tiers of the combat pets beside the warrior, best first.
  std::vector<int> CombatPets() {
    auto& manager = dynamic_cast<EquipPet&>(equip(3));
    std::vector<int> out;
    for (size_t i = 0; i < manager._petForder->ChildCount(); ++i) {
      GameObject& c = manager._petForder->Child(i);
      // Skips the folder's pool holders and pets that are hidden for now; a test that must see
      // hidden ones walks the folder itself.
      if (c.CompareTag("ObjPool") || !c.ActiveSelf()) continue;
      if (auto* pet = c.GetComponent<Pet>()) out.push_back(pet->_tearLevel);
    }
    std::sort(out.rbegin(), out.rend());
    return out;
  }
  // Keeps the order in which the popups were asked for, because SkillOffers compares the order as
  // well as the numbers.
  static std::vector<int> Numbers(const std::vector<PopupRequest>& r, const std::string& name) {
    std::vector<int> out;
    for (const auto& q : r) {
      if (q.name == name) out.push_back(q.number);
    }
    return out;
  }
  static bool Played(const std::vector<std::string>& played, const std::string& name) {
    return std::find(played.begin(), played.end(), name) != played.end();
  }
};

struct AutoMakeCase {
  const char* name;
  int capacity;     // _maxPutNum, with two pieces already on the tab
  int stock;        // _curMakeNum
  int expectMakes;  // over two rounds of the timer
};

class AutoMaker : public ForgeBoardMore, public ::testing::WithParamInterface<AutoMakeCase> {};

// Watches the timer text and the piece count frame by frame for two rounds of a 3 s timer, so both
// the countdown and the moment of each make are checked. A round that cannot make anything must
// still restart the timer.
TEST_P(AutoMaker, CountsDownFiresAfterItsDelayAndRestarts) {
  const AutoMakeCase c = GetParam();
  // PFir marks the guide as played, LC0 is the number of objects saved on tab 0, and MMTLv0 the
  // highest tier reached there. Later tests seed the same tags.
  SeedSave({{"PFir", true}, {"LC0", 0}, {"MMTLv0", 10}});
  StartPlay();
  // Two different tiers, so they cannot merge with each other, and both below the saved highest of
  // 10, so neither counts as a new best.
  Spawn(0, 4, {-3.0f, 0.0f});
  Spawn(0, 5, {3.0f, 0.0f});
  gm()._maxPutNum = c.capacity;
  gm().SetMakeCount(c.stock);
  gm()._makeNum = c.stock;
  gm()._makeTime = 1.0e6f;  // no refill during the test
  gm()._starRate = 1000;    // automatic makes never bring a star
  // One piece per make, so the change in piece count equals the number of makes.
  gm().doubleRate = 0;
  (void)Requests();
  GameObject* icon = gm()._autoIcon[0];
  auto* maker = icon->GetComponent<AutoMakeOnOff>();
  // The delay is what later rounds start from and the remaining time is the current round; both
  // are set before the icon is activated so that the first round also lasts 3 s.
  maker->_delayTime = 3.0f;
  maker->_remainTime = 3.0f;
  icon->SetActive(true);

  std::vector<std::string> shown{maker->_timerCountText->GetText()};
  std::vector<int> fireFrames;
  int count = gm().PutNum(0);
  // 390 frames are 6.5 s: makes are due at frames 180 and 360, and a third at 540 would fall
  // outside.
  for (int frame = 1; frame <= 6 * 60 + 30; ++frame) {
    Frames(1);
    const std::string& text = maker->_timerCountText->GetText();
    // Records only changes, so a text that stays up for 60 frames gives one entry and the list
    // reads as the countdown.
    if (text != shown.back()) shown.push_back(text);
    // The count rises when a make starts, before its piece lands, so this catches the frame in
    // which the timer fired.
    if (gm().PutNum(0) != count) {
      count = gm().PutNum(0);
      fireFrames.push_back(frame);
    }
  }
  const std::vector<std::string> round = {"00:03", "00:02", "00:01"};
  ASSERT_GE(shown.size(), 6u) << c.name;
  EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 3), round) << c.name;
  EXPECT_EQ(std::vector<std::string>(shown.begin() + 3, shown.begin() + 6), round) << c.name << ": restarted";
  EXPECT_EQ(static_cast<int>(fireFrames.size()), c.expectMakes) << c.name;
  for (size_t i = 0; i < fireFrames.size(); ++i) {
    // Make 0 is due at frame 180 and make 1 at 360. The tolerance of 3 frames absorbs rounding in
    // the summed frame times.
    const int due = 3 * 60 * static_cast<int>(i + 1);
    EXPECT_NEAR(fireFrames[i], due, 3) << c.name << " make " << i;
  }
  Settle();
  // A skipped round costs nothing: with one make in stock the count goes from 1 to 0 and the
  // second round leaves it there.
  EXPECT_EQ(gm().CurMakeNum(), c.stock - c.expectMakes) << c.name;
  EXPECT_EQ(PieceCount(0), 2 + c.expectMakes) << c.name;
  EXPECT_EQ(gm().PutNum(0), PieceCount(0)) << c.name;
  EXPECT_EQ(TierCount(0, 0), 0) << c.name << ": no star from an automatic make";
  const auto asked = Requests();
  EXPECT_FALSE(Has(asked, "CautionPopUp", 2)) << c.name << ": a full tab is skipped silently";
  EXPECT_FALSE(Has(asked, "AdsUpLevel", 90)) << c.name << ": an empty stock is skipped silently";
}

// With capacity 3 and two pieces down, the first make fills the tab and the second round is
// skipped. With capacity 2 both rounds are skipped although makes are in stock.
INSTANTIATE_TEST_SUITE_P(Table, AutoMaker,
                         ::testing::Values(AutoMakeCase{"room_and_makes", 20, 5, 2},
                                           AutoMakeCase{"one_make_left", 20, 1, 1},
                                           AutoMakeCase{"one_place_left", 3, 5, 1},
                                           AutoMakeCase{"tab_full", 2, 5, 0},
                                           AutoMakeCase{"stock_empty", 20, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pocket has 32 slots, so 33 pieces need a second pocket and 65 a third. A row is refused when
// it needs more pockets than it shows.
struct ArrangeCase {
  const char* name;
  int pieces;
  int pocketsShown;
  int currentPocket;
  bool offset;  // the touch circle sits off the object's position
  bool refused;
};

class Arranging : public ForgeBoardMore, public ::testing::WithParamInterface<ArrangeCase> {};

// Spawns pieces in mixed tier order, arranges them, and works out from each piece's home which
// slot it got. The slots are then read in order to check that they are filled without gaps and
// from the best tier down.
TEST_P(Arranging, LaysPiecesOnTheSlotsPocketByPocketInTierOrder) {
  const ArrangeCase c = GetParam();
  SeedSave({{"PFir", true}, {"LC0", 0}, {"MMTLv0", 40}});
  StartPlay();
  // Pocket p + 1 has its button at index p, so a row with two pockets shown activates indexes 0
  // and 1.
  for (int p = 0; p < 3; ++p) gm()._pocketCol[static_cast<size_t>(p)]->SetActive(p < c.pocketsShown);
  const Vec2 pivot = c.offset ? Vec2{0.15f, -0.2f} : Vec2{};
  // Pieces from index 96 on are the weakest (tier 1), so they are the ones left where they are.
  std::vector<MouseEventEquip*> spawned;
  for (int i = 0; i < c.pieces; ++i) {
    // 7 and 30 share no factor, so the tiers run through 2 to 31 in a scrambled order: 2, 9, 16,
    // 23, 30, 7 and so on. Spawn order is therefore not tier order, and tier 1 stays reserved for
    // pieces past 96.
    const int tier = i < 96 ? 2 + (i * 7) % 30 : 1;
    MouseEventEquip* p = Spawn(0, tier, {-3.0f + 0.05f * static_cast<float>(i % 100), -5.5f + 0.04f * static_cast<float>(i % 100)});
    if (c.offset) {
      // The collider offset and the stored pivot must agree: one moves the circle the finger hits,
      // the other is what placing the piece works with.
      p->_collider2D->SetOffset(pivot);
      p->_pivot = pivot;
    }
    spawned.push_back(p);
  }
  // CheckPocket takes effect a frame later, so arranging at once would still see the old pocket.
  if (c.currentPocket != 1) {
    gm().CheckPocket(c.currentPocket);
    Frames(1);
    ASSERT_EQ(gm()._curPocket, c.currentPocket);
  }
  std::vector<std::pair<Vec2, int>> before;
  for (auto* p : spawned) before.emplace_back(p->gameObject().Position(), p->pocketNum);
  (void)Requests();
  gm().FirstArray(0);

  // A refusal must leave everything as it was. Positions and pockets are compared exactly, since
  // any movement at all would mean that arranging had begun.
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
  // Three pockets of 32 slots give the limit of 96 pieces used throughout this test.
  ASSERT_EQ(slots.size(), 32u);
  // Every arranged piece on its own slot of its pocket; read pocket by pocket, slot by slot, the tiers
  // never rise.
  std::map<std::pair<int, size_t>, MouseEventEquip*> bySlot;
  for (size_t i = 0; i < spawned.size(); ++i) {
    MouseEventEquip* p = spawned[i];
    if (p->tearLevel == 1) {
      EXPECT_EQ(p->gameObject().Position(), before[i].first) << c.name << ": piece past 96 moved";
      EXPECT_EQ(p->pocketNum, before[i].second) << c.name << ": piece past 96 changed pocket";
      continue;
    }
    // The touch circle goes on the slot, not the object: with a pivot of (0.15, -0.2) the home
    // lies 0.15 left of the slot and 0.2 above it.
    const Vec2 circle = p->oriPos + p->_pivot;
    // Starts one past the last index, which stands for no slot found; the assertion below rejects
    // it before it is used as an index.
    size_t slot = slots.size();
    for (size_t s = 0; s < slots.size(); ++s) {
      if ((slots[s] - circle).Length() < 1e-4f) slot = s;
    }
    ASSERT_LT(slot, slots.size()) << c.name << ": piece " << i << " is not on a slot";
    // emplace reports false when the key is taken, so two pieces on the same slot of the same
    // pocket fail here.
    EXPECT_TRUE(bySlot.emplace(std::make_pair(p->pocketNum, slot), p).second) << c.name << ": slot used twice";
    ExpectNear(p->_movePos, p->oriPos - Vec2{MouseEventEquip::PARK_OFFSET, 0.0f}, c.name);
    // Only pieces in the pocket now shown stand on their slots. The others have the slot as home
    // but wait at the parked position.
    if (p->pocketNum == gm()._curPocket) {
      ExpectNear(p->_collider2D->WorldCenter(), slots[slot], std::string(c.name) + ": circle on its slot");
    } else {
      ExpectNear(p->gameObject().Position(), p->_movePos, std::string(c.name) + ": parked while hidden");
    }
  }
  const int arranged = std::min(c.pieces, 96);
  ASSERT_EQ(static_cast<int>(bySlot.size()), arranged) << c.name;
  int index = 0;
  int lastTier = 1000;
  // The map iterates by pocket, then slot, so item 40 must be pocket 2 (40 / 32 + 1), slot 8.
  // Equal tiers may follow each other; the starting 1000 lies above the tiers used here.
  for (const auto& [where, p] : bySlot) {
    EXPECT_EQ(where.first, index / 32 + 1) << c.name << " item " << index;
    EXPECT_EQ(static_cast<int>(where.second), index % 32) << c.name << " item " << index;
    EXPECT_LE(p->tearLevel, lastTier) << c.name << " item " << index;
    lastTier = p->tearLevel;
    ++index;
  }
}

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

// Follows one piece in each of two pockets through two switches, one by finger on the pocket
// button and one through the delayed call, and checks that exactly one of them is on the board
// each time.
TEST_F(ForgeBoardMore, PocketSwitchWaitsAFrameThenSendsPiecesHomeOrParksThem) {
  SeedSave({{"PFir", true}, {"LC0", 0}, {"MMTLv0", 10}});
  StartPlay();
  gm()._pocketCol[1]->SetActive(true);
  MouseEventEquip* a = Spawn(0, 3, {-2.0f, -1.0f});
  MouseEventEquip* b = Spawn(0, 4, {2.0f, -3.0f});
  PutInPocket(b, 2);
  ExpectNear(b->gameObject().Position(), {2.0f - 15.0f, -3.0f}, "parked in hidden pocket 2");

  // The finger on the pocket button: the switch comes one frame after the click.
  const Vec2 button = gm()._pocketCol[1]->Position();
  // Down and up are given to separate frames, so the release is seen as a click; the frame that
  // handles it only schedules the switch.
  engine().Touch().Down(button);
  Frames(1);
  engine().Touch().Up(button);
  Frames(1);
  EXPECT_EQ(gm()._curPocket, 1) << "the switch waits one frame";
  EXPECT_EQ(a->gameObject().Position(), a->oriPos);
  Frames(1);
  EXPECT_EQ(gm()._curPocket, 2);
  EXPECT_EQ(a->gameObject().Position(), a->_movePos);
  EXPECT_EQ(b->gameObject().Position(), b->oriPos);
  // The marker behind the pocket buttons moves too; _backPos counts from 0, so pocket 2 uses index
  // 1.
  EXPECT_EQ(gm()._pocketBack->LocalPosition(), gm()._backPos[1]->LocalPosition());

  // The pocket button with its 0.3 s wait.
  gm().PocketActiveBtn(1);
  // 12 frames are 0.2 s, still inside the wait; ten more make about 0.37 s, past it.
  Frames(12);
  EXPECT_EQ(gm()._curPocket, 2);
  Frames(10);
  EXPECT_EQ(gm()._curPocket, 1);
  EXPECT_EQ(a->gameObject().Position(), a->oriPos);
  EXPECT_EQ(b->gameObject().Position(), b->_movePos);
}

TEST_F(ForgeBoardMore, APieceDroppedOnAPocketButtonMovesThere) {
  SeedSave({{"PFir", true}, {"LC0", 0}, {"MMTLv0", 10}});
  StartPlay();
  gm()._pocketCol[1]->SetActive(true);
  Frames(1);
  MouseEventEquip* a = Spawn(0, 3, {-2.0f, -1.0f});
  MouseEventEquip* b = Spawn(0, 4, {2.0f, -3.0f});
  // Homes are noted before the drags, since the test is about whether a drag changes them.
  const Vec2 homeA = a->oriPos;
  const Vec2 homeB = b->oriPos;
  (void)sounds().TakePlayed();

  // The drag ends over a button, not at a place on the board, so the pocket changes and the home
  // does not take the button's position.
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

  // Showing pocket 2 brings the piece to the home it had in pocket 1.
  gm().CheckPocket(2);
  Frames(1);
  EXPECT_EQ(a->gameObject().Position(), homeA);
  EXPECT_EQ(gm().PutNum(0), PieceCount(0));
}

struct PocketMergeCase {
  const char* name;
  int firstPocket;   // pocket of the piece the combine picks first (the earlier one)
  int secondPocket;  // pocket of its partner
  int expectPocket;
  int expectHome;    // 0: first's home, 1: second's home, 2: their midpoint
  int switchTo = 0;  // a pocket the player switches to while the pieces glide; 0: none
};

class PocketMerge : public ForgeBoardMore, public ::testing::WithParamInterface<PocketMergeCase> {};

// Merges two pieces of tier 5 placed in pockets the row chooses, and checks both where the result
// belongs and where it stands. The place is settled when the combine starts: a switch during the
// glide changes whether the result is visible, not its pocket or home.
TEST_P(PocketMerge, TheResultLandsInThePocketOfThePieceThatStayed) {
  const PocketMergeCase c = GetParam();
  SeedSave({{"PFir", true}, {"LC0", 0}, {"MMTLv0", 20}});
  StartPlay();
  gm()._pocketCol[1]->SetActive(true);
  gm()._pocketCol[2]->SetActive(true);
  // Zeroed here and in the tests below so that chance cannot change the piece counts after a
  // merge.
  equip(0)._combineStarRate = 0;
  MouseEventEquip* first = Spawn(0, 5, {-2.0f, -1.0f});
  MouseEventEquip* second = Spawn(0, 5, {2.0f, -3.0f});
  PutInPocket(first, c.firstPocket);
  PutInPocket(second, c.secondPocket);
  // Indexed by expectHome. With homes at (-2, -1) and (2, -3) the midpoint is (0, -2).
  const Vec2 homes[] = {first->oriPos, second->oriPos, (first->oriPos + second->oriPos) * 0.5f};
  Frames(1);
  gm().Combine(0);
  if (c.switchTo != 0) {
    // Two frames are enough for the glide to be under way but far from its end, so the switch
    // falls between the combine and its result.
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
  // A result born in a hidden pocket must appear parked, 15 units left of its home, and not flash
  // up on the pocket being shown. Showing its pocket then brings it home.
  if (c.expectPocket != gm()._curPocket) {
    ExpectNear(result->gameObject().Position(), home - Vec2{15.0f, 0.0f}, std::string(c.name) + ": born parked");
    gm().CheckPocket(c.expectPocket);
    Frames(1);
  }
  ExpectNear(result->gameObject().Position(), home, std::string(c.name) + ": visible at home");
}

// Two shown pieces meet halfway. If just one is shown, the hidden one comes to it, even when the
// hidden one was picked first. If both are hidden, the first keeps its pocket and home.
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

// Three ways to get a piece with a delay: two equal pieces dropped together, two stars dropped
// together, and an opened goblin bag.
enum class Source { Merge, Stars, Bag };

struct LateSwitchCase {
  const char* name;
  Source source;
};

class SwitchBeforeTheResultLands : public ForgeBoardMore, public ::testing::WithParamInterface<LateSwitchCase> {};

// The player switches pockets in the quarter second between a merge (or an opened bag) and its result:
// the result still belongs where it was made and shows there when that pocket comes back.
TEST_P(SwitchBeforeTheResultLands, TheResultKeepsTheHomeWhereItWasMade) {
  const LateSwitchCase c = GetParam();
  SeedSave({{"PFir", true}, {"LC0", 0}, {"MMTLv0", 20}});
  StartPlay();
  gm()._pocketCol[1]->SetActive(true);
  equip(0)._combineStarRate = 0;
  equip(0)._makeSaveRate = 0;
  // All three sources produce their piece at this spot in pocket 1, so the checks after the switch
  // are the same for each.
  const Vec2 at{1.0f, -3.0f};
  std::set<MouseEventEquip*> before;
  if (c.source == Source::Merge) {
    MouseEventEquip* a = Spawn(0, 4, {-2.0f, -1.0f});
    Spawn(0, 4, at);
    Frames(1);
    Drag(a->gameObject(), at);
  } else if (c.source == Source::Stars) {
    stars().CreateDefultEquip(0, 0);
    stars().CreateDefultEquip(0, 0);
    Settle();
    auto both = Pieces(0);
    ASSERT_EQ(both.size(), 2u);
    // Position and home are set together: the home is where the result belongs, and a changed
    // position alone would be undone by the next pocket switch.
    both[1]->gameObject().SetPosition(at);
    both[1]->SetHome(at);
    Frames(1);
    Drag(both[0]->gameObject(), at);
  } else {
    PlaceBag(0, 7, at);
    Frames(1);
    engine().Touch().Down(at);
    Frames(1);
    // Ends after one more frame, without Settle(), so that the bag has been touched but its piece
    // has not landed yet.
    engine().Touch().Up(at);
    Frames(1);
  }
  // Must come before Settle(); afterwards the result would have landed in pocket 1 and the switch
  // would merely park a finished piece.
  gm().CheckPocket(2);
  Settle();
  ASSERT_EQ(gm()._curPocket, 2) << c.name;
  ASSERT_EQ(PieceCount(0), 1) << c.name;
  MouseEventEquip* result = nullptr;
  for (auto* p : Pieces(0)) {
    // Passes over anything of tier 0, so a star is not taken for the result.
    if (p->tearLevel > 0) result = p;
  }
  EXPECT_EQ(result->pocketNum, 1) << c.name;
  ExpectNear(result->oriPos, at, std::string(c.name) + ": home where it was made");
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

struct GlideCase {
  const char* name;
  bool partnerShown;  // false: the partner is in a hidden pocket and glides onto the first piece
  bool holdFirst;     // which piece the finger takes during the glide
};

class FingerDuringGlide : public ForgeBoardMore, public ::testing::WithParamInterface<GlideCase> {};

// Starts an automatic merge, takes one of its two pieces by finger midway and drops it on an empty
// spot. Grabbing the gliding piece has to cancel the merge; grabbing the other may end either way,
// but no piece may be lost or doubled.
TEST_P(FingerDuringGlide, NeverLosesOrDoublesAPiece) {
  const GlideCase c = GetParam();
  SeedSave({{"PFir", true}, {"LC0", 0}, {"MMTLv0", 20}});
  StartPlay();
  gm()._pocketCol[1]->SetActive(true);
  equip(0)._combineStarRate = 0;
  equip(0)._makeSaveRate = 0;
  MouseEventEquip* first = Spawn(0, 5, {-3.0f, -1.0f});
  MouseEventEquip* second = Spawn(0, 5, {3.0f, -1.0f});
  // The partner then starts parked at x = 3 - 15 = -12 and has to glide all the way onto the
  // board.
  if (!c.partnerShown) PutInPocket(second, 2);
  Frames(1);
  gm().Combine(0);
  // _autoMoving is the reservation: it marks both pieces as taken by an automatic merge, so
  // another combine passes them over.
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
  // Checked while the finger is still down, because both flags must fall when the gliding piece is
  // taken, not at the release.
  if (held == glider) {
    EXPECT_FALSE(first->_autoMoving) << c.name << ": the reservation is cleared at once";
    EXPECT_FALSE(second->_autoMoving) << c.name;
  }
  engine().Touch().Up(away);
  // 90 frames are 1.5 s, long enough for the glide and a possible result to finish.
  Frames(90);
  EXPECT_EQ(gm().PutNum(0), PieceCount(0)) << c.name;
  const int merged = TierCount(0, 6);
  if (held == glider) {
    EXPECT_EQ(merged, 0) << c.name << ": the automatic merge is aborted";
    EXPECT_EQ(TierCount(0, 5), 2) << c.name;
  } else {
    // A tier 6 piece stands for two of tier 5, so 2 + 0 and 0 + 2 both pass, while 1 + 0 would be
    // a lost piece and 2 + 2 a doubled one.
    EXPECT_EQ(TierCount(0, 5) + 2 * merged, 2) << c.name << ": two sources or one result";
  }
  EXPECT_FALSE(first->_autoMoving) << c.name;
  EXPECT_FALSE(second->_autoMoving) << c.name;
  // With the reservations gone the two can still be merged by hand.
  if (TierCount(0, 5) == 2) {
    // Both pieces must be visible in the same pocket before a drag can join them; the partner may
    // still belong to pocket 2.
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

// With three equal pieces, two are reserved and the third is dropped on one of them. Letting that
// drop merge would use up a piece the automatic merge still counts on, so both merges are called
// off.
TEST_F(ForgeBoardMore, AManualDropOnAReservedPieceIsRefusedAndFreesBoth) {
  SeedSave({{"PFir", true}, {"LC0", 0}, {"MMTLv0", 20}});
  StartPlay();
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
  // The same pieces can be combined again, which shows that no flag was left behind: three of tier
  // 5 become one of tier 6 and one of tier 5.
  gm().Combine(0);
  Settle();
  EXPECT_EQ(TierCount(0, 6), 1);
  EXPECT_EQ(TierCount(0, 5), 1);
  EXPECT_EQ(gm().PutNum(0), PieceCount(0));
}

// Pieces go back to their pool when merged and come out again as new pieces; the end of an old
// reservation must not cancel a new one on the same objects.
TEST_F(ForgeBoardMore, AnOldReservationDoesNotCancelANewMergeOfReusedPieces) {
  SeedSave({{"PFir", true}, {"LC0", 0}, {"MMTLv0", 20}});
  StartPlay();
  equip(0)._combineStarRate = 0;
  equip(0)._makeSaveRate = 0;
  MouseEventEquip* a = Spawn(0, 1, {-2.0f, -1.0f});
  MouseEventEquip* b = Spawn(0, 1, {2.0f, -1.0f});
  Frames(1);
  gm().Combine(0);
  // After half a second the merge is done and its two source objects are back in the pool, but the
  // routine that reserved them has not ended yet.
  Frames(30);
  ASSERT_EQ(TierCount(0, 2), 1);
  ASSERT_FALSE(a->gameObject().ActiveSelf());
  // Take tier-1 pieces from the pool until the two merged objects come back, and put those two on the board.
  const PrefabRef tier1 = equip(0).TierPrefab(1);
  std::vector<GameObject*> others;
  int back = 0;
  // The pool may hand out other objects first, so these are kept aside until both wanted ones
  // appear. The limit of 50 stops the loop if they never do.
  while (back < 2 && others.size() < 50) {
    GameObject* o = EquipObjectPool::current->GetObject(*tier1);
    if (o == &a->gameObject() || o == &b->gameObject()) {
      const float x = back == 0 ? -3.0f : 3.0f;
      equip(0).PlacePiece(*o, x, -4.0f, gm()._curPocket);
      // PlacePiece puts the object on the board and AddPieces raises the count; leaving the second
      // out would make the PutNum check at the end fail.
      gm().AddPieces(0);
      ++back;
    } else {
      others.push_back(o);
    }
  }
  ASSERT_EQ(back, 2);
  // Given back only after the search, or the pool could keep handing out the same unwanted
  // objects.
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

class DropOnNothing : public ForgeBoardMore, public ::testing::WithParamInterface<LooseDropCase> {};

// A drop that merges nothing leaves the piece where it was released, held within x from -4 to 4
// and y from -6.5 to 1, so (9, 5) becomes (4, 1). Its home is unchanged.
TEST_P(DropOnNothing, ThePieceStaysInsideTheBoardAndGoesHomeAtTheNextSwitch) {
  const LooseDropCase c = GetParam();
  SeedSave({{"PFir", true}, {"LC0", 0}, {"MMTLv0", 20}});
  StartPlay();
  gm()._pocketCol[1]->SetActive(true);
  MouseEventEquip* a = Spawn(0, 5, {-2.0f, -1.0f});
  // The target of the other_tier row: unequal tiers do not merge, and the dropped piece simply
  // stays on top of this one.
  Spawn(0, 6, {2.5f, -1.0f});
  const Vec2 home = a->oriPos;
  Drag(a->gameObject(), c.release);
  ExpectNear(a->gameObject().Position(), c.expect, c.name);
  EXPECT_EQ(a->oriPos, home) << c.name;
  EXPECT_EQ(PieceCount(0), 2) << c.name;
  EXPECT_EQ(gm().PutNum(0), 2) << c.name;
  // Leaving pocket 1 and coming back is what puts the piece at its home again.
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

// Three equal pieces are down, so a second finger that was obeyed could start a merge of its own.
// Only the first piece may follow the input, and only it and the piece it is dropped on may merge.
TEST_F(ForgeBoardMore, ASecondFingerIsIgnoredWhileOneIsHeld) {
  SeedSave({{"PFir", true}, {"LC0", 0}, {"MMTLv0", 20}});
  StartPlay();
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
  // Moves the held piece onto the third one; the second, touched while another was held, must not
  // move with it.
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

struct DoubleCase {
  const char* name;
  int capacity;
  int doubleRate;
  int expectPieces;
};

class SecondPiece : public ForgeBoardMore, public ::testing::WithParamInterface<DoubleCase> {};

// A make that doubles lands two pieces only if the tab can take both. With capacity 2 and one
// piece down, a certain double still gives a single piece.
TEST_P(SecondPiece, NeedsRoomForBoth) {
  const DoubleCase c = GetParam();
  SeedSave({{"PFir", true}, {"LC0", 0}, {"MMTLv0", 10}});
  StartPlay();
  // Tier 6, so that the tier 1 pieces counted below are just the newly made ones.
  Spawn(0, 6, {0.0f, 0.0f});
  gm()._maxPutNum = c.capacity;
  // The rate is out of 1000, so the rows use certainty or nothing and need no repeated draws.
  gm().doubleRate = c.doubleRate;
  gm()._starRate = 0;
  gm().SetMakeCount(5);
  gm().ClickMakeButton();
  EXPECT_EQ(gm().PutNum(0), 1 + c.expectPieces) << c.name << ": the count rises before the pieces land";
  EXPECT_EQ(gm().CurMakeNum(), 4) << c.name << ": one make, whatever lands";
  Settle();
  EXPECT_EQ(TierCount(0, 1), c.expectPieces) << c.name;
  EXPECT_EQ(gm().PutNum(0), PieceCount(0)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, SecondPiece,
                         ::testing::Values(DoubleCase{"last_place", 2, 1000, 1}, DoubleCase{"two_places", 3, 1000, 2},
                                           DoubleCase{"much_room", 20, 1000, 2}, DoubleCase{"never", 20, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CombineCase {
  const char* name;
  std::vector<int> tiers;
  int heldIndex;  // -1: no finger
  // Calls are made in the same frame, so a later one meets the pieces the earlier ones reserved.
  int calls;
  std::multiset<int> expect;
};

class CombinePick : public ForgeBoardMore, public ::testing::WithParamInterface<CombineCase> {};

TEST_P(CombinePick, MergesTheHighestFreePair) {
  const CombineCase c = GetParam();
  // 79 is the top tier, already reached in this save, so no merge in the table makes a new best
  // and opens its popup.
  SeedSave({{"PFir", true}, {"LC0", 0}, {"MMTLv0", 79}});
  StartPlay();
  equip(0)._combineStarRate = 0;
  equip(0)._makeSaveRate = 0;
  std::vector<MouseEventEquip*> placed;
  for (size_t i = 0; i < c.tiers.size(); ++i) {
    // Four to a row at x = -3, -1, 1 and 3, rows 2 units apart, so the pieces do not touch and a
    // finger hits just one.
    placed.push_back(Spawn(0, c.tiers[i], {-3.0f + 2.0f * static_cast<float>(i % 4), 0.0f - 2.0f * static_cast<float>(i / 4)}));
  }
  Frames(1);
  if (c.heldIndex >= 0) {
    engine().Touch().Down(placed[static_cast<size_t>(c.heldIndex)]->_collider2D->WorldCenter());
    Frames(1);
  }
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

// Holding one of the two fives leaves no free pair of fives, so the fours merge: 5, 5, 4, 4 ends
// as 5, 5, 5. Two pieces of tier 79 have nothing to merge into and are passed over. With three
// fives the second call finds just one free and does nothing.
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

// Fills the boards with pieces, a star, bags and an unpaid book reward, then checks the payload
// key by key and applies it to an empty game. Comparing tiers before and after shows that the
// whole trip loses nothing.
TEST_F(ForgeBoardMore, TheCloudPayloadCarriesEveryBoardAndBringsItBack) {
  SeedSave({{"PFir", true}, {"ID", 0}, {"MMTLv0", 12}, {"MMTLv1", 6}, {"MMTLv2", 1}, {"MMTLv3", 1}, {"LC0", 0}, {"LC1", 0}, {"LC2", 0}, {"LC3", 0}});
  StartPlay();
  Spawn(0, 3, {-2.0f, 0.0f});
  Spawn(0, 7, {0.0f, 0.0f});
  Spawn(0, 7, {2.0f, 0.0f});
  Spawn(1, 2, {0.0f, -2.0f});
  stars().CreateDefultEquip(0, 0);
  PlaceBag(2, 5, {-1.0f, -3.0f});
  PlaceBag(2, 9, {1.0f, -3.0f});
  // Raises the highest weapon tier from the saved 12 to 13, which also leaves a book reward
  // waiting for that tier.
  equip(0).CheckPopUp(13, 4096.0, nullptr, "x");
  Settle();
  // The boards are written out before the payload is built, so it describes the board as it is
  // now.
  SaveNow();
  const std::string payload = orvik().JsonSave();
  auto dic = OrvikManager::ParsePayload(payload);
  ASSERT_TRUE(dic);
  // A missing key reads as "<absent>", so a failing comparison names the gap and the test goes on.
  auto value = [&](const std::string& key) {
    auto it = dic->find(key);
    return it == dic->end() ? std::string("<absent>") : it->second;
  };
  EXPECT_EQ(value("MMTLv0"), "13");
  EXPECT_EQ(value("MMTLv1"), "6");
  EXPECT_EQ(value("LC0"), "4");
  EXPECT_EQ(value("CurPN0"), "3");
  std::multiset<std::string> tab0;
  // Which piece gets which index is not part of the format, so the tiers are compared as a
  // multiset. The 0 is the star.
  for (int i = 0; i < 4; ++i) tab0.insert(value("0FLv" + std::to_string(i)));
  EXPECT_EQ(tab0, (std::multiset<std::string>{"0", "3", "7", "7"}));
  EXPECT_EQ(value("0FLv4"), "<absent>");
  EXPECT_EQ(value("LC1"), "1");
  EXPECT_EQ(value("1FLv0"), "2");
  EXPECT_EQ(value("CurGo2"), "2");
  EXPECT_EQ((std::multiset<std::string>{value("2GoFLv0"), value("2GoFLv1")}), (std::multiset<std::string>{"5", "9"}));
  EXPECT_EQ(value("LC2"), "0");
  EXPECT_EQ(value("ID"), std::to_string(player()._warriorId));
  EXPECT_EQ(value("BookC0"), "1");
  // The book counts entries from 0, so tier 13 is saved as 12.
  EXPECT_EQ(value("Book0_0"), "12");

  // Applied on another device: the tags are written, and the next start rebuilds the same boards.
  std::multiset<int> tiers[4];
  // Copied as plain numbers before the fresh game replaces the scene these pieces live in.
  for (int k = 0; k < 4; ++k) tiers[k] = Tiers(k);
  FreshGame("cloud-target");
  StartPlay();
  ASSERT_TRUE(orvik().JsonLoad(payload));
  SaveData disk = OnDisk();
  EXPECT_EQ(disk.GetInt("LC0"), 4);
  EXPECT_EQ(disk.GetInt("CurGo2"), 2);
  EXPECT_EQ(disk.GetInt("MMTLv0"), 13);
  EXPECT_EQ(disk.GetInt("BookC0"), 1);
  // Restart() is not used here, because it quits the game first and a save on quitting could put
  // this session's boards over the tags just loaded.
  session_.reset();
  StartPlay();
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(Tiers(k), tiers[k]) << "kind " << k;
    EXPECT_EQ(gm().PutNum(k), PieceCount(k)) << "kind " << k;
  }
  std::multiset<int> bagTiers;
  for (GameObject* bag : Bags(2)) bagTiers.insert(bag->GetComponent<MouseEventGobline>()->tearLevel);
  EXPECT_EQ(bagTiers, (std::multiset<int>{5, 9}));
  EXPECT_EQ(equip(0)._maxMakeTearLevel, 13);
  EXPECT_EQ(book(0)._rewardState[12], WeaponBook::REWARD_WAITING);
  EXPECT_FALSE(guide().Running());
}

// Counts and tiers must come together. Tiers without a count are left out of the payload, and a
// bag count without tiers must not bring back bags.
TEST_F(ForgeBoardMore, CloudKeysWithoutTheirTiersRestoreNothing) {
  // A bag count without bag tiers, and a local tier tag without a count.
  SeedSave({{"PFir", true}, {"MMTLv0", 5}, {"0FLv0", 3}, {"0FLv1", 4}});
  StartPlay();
  auto dic = OrvikManager::ParsePayload(orvik().JsonSave());
  ASSERT_TRUE(dic);
  EXPECT_EQ(dic->count("LC0"), 0u);
  EXPECT_EQ(dic->count("0FLv0"), 0u);
  EXPECT_EQ(dic->count("0FLv1"), 0u);

  // CurGo0 and CurGo2 announce two bags and one, but no tier key goes with them.
  ASSERT_TRUE(orvik().JsonLoad(R"({"MMTLv0":"5","LC0":"0","CurPN0":"0","CurGo0":"2","MMTLv2":"3","CurGo2":"1"})"));
  session_.reset();
  StartPlay();
  EXPECT_TRUE(Bags(0).empty());
  EXPECT_TRUE(Bags(2).empty());
  EXPECT_EQ(gm().PutNum(0), PieceCount(0));
}

struct SkillCase {
  const char* name;
  int from;
  int reached;
  std::vector<int> offered;
};

class SkillOffers : public ForgeBoardMore, public ::testing::WithParamInterface<SkillCase> {};

// Tier 4 brings offer 3, tier 7 offer 0, tier 10 offer 1 and tier 15 offer 2. A jump brings each
// one passed on the way, by falling number and not by tier, so going from 1 to 15 gives 3, 2, 1,
// 0.
TEST_P(SkillOffers, FollowTheWeaponTierReached) {
  const SkillCase c = GetParam();
  SeedSave({{"PFir", true}, {"LC0", 0}, {"MMTLv0", c.from}});
  StartPlay();
  (void)Requests();
  // A bag can exceed the highest tier by several steps at once, which merging equal pieces cannot,
  // so one opening covers the whole jump.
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
  int expectChapter;
};

class MapChecks : public ForgeBoardMore, public ::testing::WithParamInterface<MapCase> {};

// Counts map checks through the chapter number: one check takes it from 1 to 2, three take it to
// 4. A jump from 20 to 25 is still one new best and so one check, and pets cause none.
TEST_P(MapChecks, ANewTierChecksTheMapOnceAndTier33ThreeTimes) {
  const MapCase c = GetParam();
  SeedSave({{"PFir", true}, {"LC0", 0}, {"LC1", 0}, {"LC2", 0}, {"LC3", 0}, {"MMTLv0", 20}, {"MMTLv1", 20},
            {"MMTLv2", 20}, {"MMTLv3", 20}});
  StartPlay();
  // Every chapter opens as soon as it is checked, so the chapter count tells how many checks ran.
  StageManager& stage = stages();
  stage._unlockWpLv.fill(0);
  stage._unlockWarriorLv.fill(0);
  stage._unlockPtLv = -1;
  stage._chapNum = 1;
  // OpenBag works on the current tab, so the tab of the tested kind is opened first.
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

// Three pieces, two stars and a bag go into the save. LC0 counts pieces and stars together, 5,
// while CurPN0 counts the pieces alone, 3; the bag has its own count and tier tag.
TEST_F(ForgeBoardMore, ASavedTabCountsStarsInTheObjectsButNotInThePieces) {
  SeedSave({{"PFir", true}, {"LC0", 0}, {"MMTLv0", 10}});
  StartPlay();
  Spawn(0, 2, {-2.0f, 0.0f});
  Spawn(0, 3, {0.0f, 0.0f});
  Spawn(0, 4, {2.0f, 0.0f});
  stars().CreateDefultEquip(0, 0);
  stars().CreateDefultEquip(0, 1);
  PlaceBag(0, 6, {0.0f, -4.0f});
  Settle();
  SaveNow();
  SaveData disk = OnDisk();
  EXPECT_EQ(disk.GetInt("LC0"), 5);
  EXPECT_EQ(disk.GetInt("CurPN0"), 3);
  EXPECT_EQ(disk.GetInt("CurGo0"), 1);
  EXPECT_EQ(disk.GetInt("0GoFLv0"), 6);
  std::multiset<int> saved;
  // An absent tag enters the set as -1, so a gap fails the comparison and cannot pass for a star.
  for (int i = 0; i < 5; ++i) saved.insert(disk.GetInt("0FLv" + std::to_string(i)).value_or(-1));
  EXPECT_EQ(saved, (std::multiset<int>{0, 0, 2, 3, 4}));
}

// The save says 4 is the highest but holds a piece of tier 9. Loading trusts the piece, and the
// power follows: it doubles per tier from 1, so tier 9 gives 256.
TEST_F(ForgeBoardMore, ASavedTierAboveTheHighestRaisesItAtLoad) {
  SeedSave({{"PFir", true}, {"MMTLv0", 4}, {"LC0", 2}, {"0FLv0", 9}, {"0FLv1", 2}});
  StartPlay();
  EXPECT_EQ(equip(0)._maxMakeTearLevel, 9);
  EXPECT_DOUBLE_EQ(equip(0)._maxMakeTearPower, 256.0);
  // The corrected highest is written back by the game itself; one frame lets that reach the disk.
  Frames(1);
  EXPECT_EQ(OnDisk().GetInt("MMTLv0"), 9);
  SpriteRenderer* worn = equip(0)._objectSprite[static_cast<size_t>(player()._warriorId)];
  ASSERT_NE(worn, nullptr);
  EXPECT_EQ(worn->Sprite(), EquipWeapon::WornSprite(equip(0).TierPrefab(9)->name));
}

// What the warrior wears depends on the highest tier reached, not on the pieces now on the board.
// The test makes tier 4, removes it and checks the sprite both in the same run and after a
// restart.
TEST_F(ForgeBoardMore, TheWarriorKeepsTheHighestTierAfterThePiecesAreGone) {
  SeedSave({{"PFir", true}, {"LC0", 0}, {"MMTLv0", 3}});
  StartPlay();
  equip(0)._makeSaveRate = 0;
  equip(0)._combineStarRate = 0;
  MouseEventEquip* a = Spawn(0, 3, {-2.0f, -1.0f});
  MouseEventEquip* b = Spawn(0, 3, {2.0f, -1.0f});
  Drag(a->gameObject(), b->gameObject().Position());
  Frames(120);  // the result lands, the popup opens and the warrior changes
  ASSERT_EQ(TierCount(0, 4), 1);
  SpriteRenderer* worn = equip(0)._objectSprite[static_cast<size_t>(player()._warriorId)];
  ASSERT_NE(worn, nullptr);
  const std::string best = EquipWeapon::WornSprite(equip(0).TierPrefab(4)->name);
  EXPECT_EQ(worn->Sprite(), best);
  // The tier-4 piece goes (as when the lowest tier is raised past it); the warrior still wears tier 4.
  for (auto* p : Pieces(0)) {
    // Pooling the object and lowering the count belong together; one without the other would leave
    // PutNum wrong.
    EquipObjectPool::current->PoolObject(p->gameObject());
    gm().RemovePieces(0);
  }
  Frames(30);
  EXPECT_EQ(worn->Sprite(), best);
  EXPECT_EQ(equip(0)._maxMakeTearLevel, 4);
  Restart();
  EXPECT_EQ(PieceCount(0), 0);
  EXPECT_EQ(equip(0)._maxMakeTearLevel, 4);
  // The earlier pointer belonged to the scene that Restart() destroyed.
  worn = equip(0)._objectSprite[static_cast<size_t>(player()._warriorId)];
  EXPECT_EQ(worn->Sprite(), best);
}

// Three combat places for four saved pets: 9, 7 and 7 go out and 2 stays behind. A new 8 pushes
// out a 7 without being a new best; a 10 is one and takes the slower way through the popup.
TEST_F(ForgeBoardMore, CombatPetsAreTheBestPetPiecesAndFollowANewOne) {
  SeedSave({{"PFir", true}, {"MMTLv3", 9}, {"LC3", 4}, {"3FLv0", 2}, {"3FLv1", 9}, {"3FLv2", 7}, {"3FLv3", 7}});
  StartPlay();
  ASSERT_EQ(dynamic_cast<EquipPet&>(equip(3))._maxPutPetNum, 3);
  EXPECT_EQ(CombatPets(), (std::vector<int>{9, 7, 7}));
  gm().ClickEquipBtn(3);
  Frames(1);
  OpenBag(8);
  EXPECT_EQ(TierCount(3, 8), 1);
  EXPECT_EQ(CombatPets(), (std::vector<int>{9, 8, 7}));
  EXPECT_EQ(gm().PutNum(3), PieceCount(3));
  EXPECT_EQ(equip(3)._maxMakeTearLevel, 9);
  // A new best pet is hidden while its popup opens and joins the others after the change.
  OpenBag(10);
  Frames(60);
  EXPECT_EQ(equip(3)._maxMakeTearLevel, 10);
  EXPECT_EQ(CombatPets(), (std::vector<int>{10, 9, 8}));
  auto& manager = dynamic_cast<EquipPet&>(equip(3));
  // Counts shown and hidden pets alike, which CombatPets() cannot do, so a pet that stayed hidden
  // after the change would make this more than 3.
  int pets = 0;
  for (size_t i = 0; i < manager._petForder->ChildCount(); ++i) {
    GameObject& c = manager._petForder->Child(i);
    if (!c.CompareTag("ObjPool") && c.GetComponent<Pet>()) ++pets;
  }
  EXPECT_EQ(pets, 3) << "every combat pet shown, none left hidden";
}

// Entry i is tier i + 1, so the last entry is the top tier. Once that is reached there is no next
// entry to show in black, neither at once nor after loading.
TEST_F(ForgeBoardMore, TheTopTierLeavesNoSilhouetteAfterIt) {
  SeedSave({{"PFir", true}, {"LC0", 0}, {"MMTLv0", 78}});
  StartPlay();
  const int top = equip(0)._maxTearLevel;
  ASSERT_EQ(book(0).EntryCount(), top);
  // Entries uncovered but black: the next tier to reach.
  auto silhouettes = [this] {
    WeaponBook& page = book(0);
    std::vector<int> out;
    for (int i = 0; i < page.EntryCount(); ++i) {
      const size_t k = static_cast<size_t>(i);
      // Needs both conditions: a covered entry may be black too, and an uncovered one that was
      // reached is drawn in white.
      if (!page._hideBox[k]->ActiveSelf() && page._image[k]->GetColor() == Color{0.0f, 0.0f, 0.0f, 1.0f}) out.push_back(i);
    }
    return out;
  };
  EXPECT_EQ(silhouettes(), (std::vector<int>{top - 1}));
  OpenBag(top);
  EXPECT_EQ(equip(0)._maxMakeTearLevel, top);
  EXPECT_EQ(silhouettes(), std::vector<int>{});
  const size_t last = static_cast<size_t>(top - 1);
  WeaponBook& page = book(0);
  EXPECT_EQ(page._image[last]->GetColor(), (Color{1.0f, 1.0f, 1.0f, 1.0f}));
  EXPECT_TRUE(page._image[last]->gameObject().GetComponent<Button>()->Interactable());
  EXPECT_EQ(page._rewardState[last], WeaponBook::REWARD_WAITING);
  Restart();
  EXPECT_EQ(silhouettes(), std::vector<int>{});
}

// The badges on the book and its button stand for any waiting reward, so collecting the first of
// two must leave them up. ClickRewardBtn takes a tier, while the arrays count from 0: tier 2 is
// index 1.
TEST_F(ForgeBoardMore, CollectingRewardsHidesTheBadgesOnlyWithTheLast) {
  SeedSave({{"PFir", true}, {"LC0", 0}, {"MMTLv0", 1}});
  StartPlay();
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
  // Clicking only chooses the reward and asks for its popup; the CheckMark call after it pays the
  // amount and marks the entry as collected.
  page.ClickRewardBtn(2);
  EXPECT_TRUE(Has(Requests(), "ShowBookRewardPop", 0));
  page.CheckMark(10.0);
  EXPECT_EQ(page._rewardState[1], WeaponBook::REWARD_COLLECTED);
  EXPECT_FALSE(page._reward[1]->ActiveSelf());
  EXPECT_TRUE(page._bookMark->ActiveSelf()) << "one reward still waits";
  EXPECT_TRUE(page._btnMark->ActiveSelf());
  page.ClickRewardBtn(3);
  // The quick variant pays and marks as well, so the two rewards together bring 20 diamonds.
  page.CheckMarkQuick(10.0);
  EXPECT_FALSE(page._bookMark->ActiveSelf());
  EXPECT_FALSE(page._btnMark->ActiveSelf());
  EXPECT_DOUBLE_EQ(gm().Diamond(), diamonds + 20.0);
  page.CheckMark(10.0);  // a collected reward is not paid again
  EXPECT_DOUBLE_EQ(gm().Diamond(), diamonds + 20.0);
}

TEST_F(ForgeBoardMore, WaitingRewardsSurviveTwoRestartsInARow) {
  SeedSave({{"PFir", true}, {"LC0", 0}, {"MMTLv0", 1}});
  StartPlay();
  OpenBag(4);  // rewards on tiers 2, 3 and 4
  // The middle one of three rewards is collected, so the saved list has a gap and cannot be
  // rebuilt from a count alone.
  book(0).ClickRewardBtn(3);
  book(0).CheckMarkQuick(10.0);
  // The second restart reads what the first one wrote, so a list that is loaded correctly but
  // saved back incompletely fails in round 2.
  for (int round = 1; round <= 2; ++round) {
    Restart();
    WeaponBook& page = book(0);
    EXPECT_EQ(page._rewardState[1], WeaponBook::REWARD_WAITING) << "restart " << round;
    // Asks only that the reward is not waiting; whether a loaded entry is marked as collected is
    // left open.
    EXPECT_NE(page._rewardState[2], WeaponBook::REWARD_WAITING) << "restart " << round;
    EXPECT_EQ(page._rewardState[3], WeaponBook::REWARD_WAITING) << "restart " << round;
    EXPECT_TRUE(page._reward[1]->ActiveSelf()) << "restart " << round;
    EXPECT_FALSE(page._reward[2]->ActiveSelf()) << "restart " << round;
    EXPECT_TRUE(page._bookMark->ActiveSelf()) << "restart " << round;
  }
  for (int tier : {2, 4}) {
    book(0).ClickRewardBtn(tier);
    book(0).CheckMarkQuick(10.0);
  }
  // With tiers 2 and 4 paid too, the badge goes at once and must stay away after loading.
  EXPECT_FALSE(book(0)._bookMark->ActiveSelf());
  Restart();
  EXPECT_FALSE(book(0)._bookMark->ActiveSelf());
  for (int i = 0; i < 4; ++i) EXPECT_NE(book(0)._rewardState[static_cast<size_t>(i)], WeaponBook::REWARD_WAITING) << i;
}

// The same merge of two tier 1 weapons normally ends the guide. With this tag already saved the
// book entry is still marked, but the guide goes on and its PFir tag is not written.
TEST_F(ForgeBoardMore, AfterTheReviewPromptTierTwoLeavesTheGuideAlone) {
  SeedSave({{"Review", true}});
  StartPlay();
  ASSERT_TRUE(guide().Running());
  EXPECT_TRUE(book(0)._review);
  scene().FindAnywhere("MakeFirstBtn")->GetComponent<Button>()->Click();
  Settle();
  auto pieces = Pieces(0);
  ASSERT_EQ(pieces.size(), 2u);
  Drag(pieces[1]->gameObject(), pieces[0]->_collider2D->WorldCenter());
  Settle();
  ASSERT_EQ(TierCount(0, 2), 1);
  EXPECT_EQ(book(0)._rewardState[1], WeaponBook::REWARD_WAITING) << "the entry is still marked";
  EXPECT_TRUE(guide().Running());
  Frames(1);
  EXPECT_FALSE(OnDisk().Exists("PFir"));
}

struct FirstMakeCase {
  const char* name;
  int savedMakes;
  int expectMakes;
};

class GuideStock : public ForgeBoardMore, public ::testing::WithParamInterface<FirstMakeCase> {};

// The guide would get stuck without a make, so an empty stock is raised to 1 at the start, while a
// stock of 4 is left alone. Its forge button gives two pieces for one make.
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
  bool played;
  bool expectRk;
};

class GuideOldTag : public ForgeBoardMore, public ::testing::WithParamInterface<OldTagCase> {};

// RK is removed at start only when PFir is present; in a new game it stays.
TEST_P(GuideOldTag, AnEarlierVersionsTagGoesOnlyWhenTheGuideWasPlayed) {
  const OldTagCase c = GetParam();
  if (c.played) {
    SeedSave({{"PFir", true}, {"RK", 3}});
  } else {
    SeedSave({{"RK", 3}});
  }
  StartPlay();
  Frames(1);
  EXPECT_EQ(OnDisk().Exists("RK"), c.expectRk) << c.name;
  EXPECT_EQ(guide().Running(), !c.played) << c.name;
  // The guide's forge button and the normal one take turns: while the guide runs, the first is
  // shown and the second is locked.
  EXPECT_EQ(scene().FindAnywhere("MakeFirstBtn")->ActiveSelf(), !c.played) << c.name;
  EXPECT_EQ(scene().FindAnywhere("MakeBtn")->GetComponent<Button>()->Interactable(), c.played) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, GuideOldTag,
                         ::testing::Values(OldTagCase{"played", true, false}, OldTagCase{"new_game", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace anvil::test
