#pragma once
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "PlaySceneFixture.h"
#include "board/EquipPet.h"
#include "board/EquipStar.h"
#include "board/EquipWeapon.h"
#include "board/MouseEventEquip.h"
#include "board/PlayFirst.h"
#include "board/WeaponBook.h"
#include "combat/Pet.h"
#include "combat/StageManager.h"
#include "online/OrvikManager.h"
#include "persistence/SaveLoadData.h"
#include "platform/CircleCollider.h"
#include "rewards/GiftCardView.h"
#include "ui/SoundManager.h"

namespace anvil::test {

// Expects two points to be the same within a ten-thousandth of a unit.
inline void ExpectNear(Vec2 actual, Vec2 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

// The main scene with handles on the forge board: its category managers, the pieces of a tab, a finger
// that drags, and a way to put a piece of any tier on a tab.
class BoardFixture : public PlaySceneFixture {
 protected:
  // The category manager of a kind; a missing one fails the test.
  EquipWeapon& equip(int kind) {
    static const char* names[] = {"Main/EquipWeapon0", "Main/EquipWeapon1", "Main/EquipWeapon2", "Main/EquipPet"};
    return Get<EquipWeapon>(names[ClampKind(kind)]);
  }
  EquipStar& stars() { return Get<EquipStar>("Main/EquipStar"); }
  PlayFirst& guide() { return Get<PlayFirst>("Main/PlayFirst"); }
  // No star from a forge or a merge from here on: the star chances hold from level 0, and a test about
  // the board's pieces wants none of them drawn.
  void NoStars() {
    gm()._starRate = 0;
    for (int kind = 0; kind < 4; ++kind) equip(kind)._combineStarRate = 0;
  }

  // The pieces (and stars) on a tab, goblin bags and effects left out.
  std::vector<MouseEventEquip*> Pieces(int kind) {
    std::vector<MouseEventEquip*> out;
    GameObject* folder = gm()._tapForder[static_cast<size_t>(kind)];
    for (size_t i = 0; i < folder->ChildCount(); ++i) {
      GameObject& c = folder->Child(i);
      if (c.CompareTag("ObjPool") || !c.ActiveSelf()) continue;
      if (auto* p = c.GetComponent<MouseEventEquip>()) out.push_back(p);
    }
    return out;
  }
  int TierCount(int kind, int tier) {
    int n = 0;
    for (auto* p : Pieces(kind)) n += p->tearLevel == tier ? 1 : 0;
    return n;
  }
  int PieceCount(int kind) {
    int n = 0;
    for (auto* p : Pieces(kind)) n += p->tearLevel > 0 ? 1 : 0;
    return n;
  }
  // Drops piece `from` on piece `to` with the finger, as a player would.
  void Drag(GameObject& from, Vec2 to) {
    engine().Touch().Down(from.GetComponent<CircleCollider>()->WorldCenter());
    Frames(1);
    engine().Touch().Move(to);
    Frames(1);
    engine().Touch().Up(to);
    Frames(1);
  }
  // True when nothing is on its way on the board: no hammer or effect plays (a piece or a star lands while
  // its effect plays), no piece waits for an automatic merge, and every tab's count equals its pieces.
  bool NothingInFlight() {
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
      if (gm().PutNum(kind) != PieceCount(kind)) return false;
      GameObject* folder = gm()._tapForder[static_cast<size_t>(kind)];
      for (size_t i = 0; i < folder->ChildCount(); ++i) {
        GameObject& c = folder->Child(i);
        if (!c.ActiveSelf()) continue;
        if (c.CompareTag("ObjPool") && !c.GetComponent<MouseEventGobline>()) return false;
        if (auto* p = c.GetComponent<MouseEventEquip>(); p && p->_autoMoving) return false;
      }
    }
    return true;
  }
  // Runs until nothing is in flight on the board, and at least one frame; fails the test when ten seconds
  // of game time were not enough.
  void Settle() {
    if (FramesUntil(600, [&] { return NothingInFlight(); }) < 0) ADD_FAILURE() << "the board never settled";
  }
  // Places a piece of a tier on a tab directly, counted like a forged one.
  MouseEventEquip* Spawn(int kind, int tier, Vec2 at) {
    EquipWeapon& e = equip(kind);
    GameObject* o = EquipObjectPool::current->GetObject(*e.TierPrefab(tier));
    MouseEventEquip* piece = e.PlacePiece(*o, at.x, at.y, gm()._curPocket);
    gm().AddPieces(kind);
    return piece;
  }
  SoundManager& sounds() { return Get<SoundManager>("Main/SoundManager"); }
  OrvikManager& orvik() { return Get<OrvikManager>("Main/PlayORVIK"); }
  StageManager& stages() { return Get<StageManager>("Main/StageManager"); }
  WeaponBook& book(int kind) { return *equip(kind)._weaponBook; }

  // Quits the running game the way the player would and starts it again from the same save folder.
  void Restart() {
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
    piece->pocketNum = pocket;
    piece->MoveEvent();
  }
  std::multiset<int> Tiers(int kind) {
    std::multiset<int> out;
    for (auto* p : Pieces(kind)) out.insert(p->tearLevel);
    return out;
  }
  // A sealed goblin bag of `tier` on tab `kind` at `at`; touching it opens it.
  GameObject* PlaceBag(int kind, int tier, Vec2 at) {
    GameObject* bag = CObjectPool::current->GetObject(*gm()._goblineBagPrefab);
    bag->GetComponent<MouseEventGobline>()->tearLevel = tier;
    bag->SetParent(gm()._tapForder[static_cast<size_t>(kind)]);
    bag->SetPosition(at);
    bag->SetActive(true);
    return bag;
  }
  // Opens a goblin bag of `tier` on the current tab with the finger and lets its piece land.
  void OpenBag(int tier) {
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
      if (c.CompareTag("ObjPool") || !c.ActiveSelf()) continue;
      if (auto* pet = c.GetComponent<Pet>()) out.push_back(pet->_tearLevel);
    }
    std::sort(out.rbegin(), out.rend());
    return out;
  }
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
  // Places a star on a tab directly, in the current pocket, as a forged one lands.
  MouseEventEquip* SpawnStar(int kind, Vec2 at) {
    GameObject* o = CObjectPool::current->GetObject(*stars()._objects[0]);
    o->SetParent(gm()._tapForder[static_cast<size_t>(kind)]);
    o->SetPosition(at);
    o->SetActive(true);
    auto* star = o->GetComponent<MouseEventEquip>();
    star->pocketNum = gm()._curPocket;
    star->SetHome(at);
    return star;
  }
  // The gift card view that two stars dropped on each other open.
  GiftCardView& giftCards() { return Get<GiftCardView>("PopUpCanvas/PopUps/GiftCardViewPop"); }
  // Turns gift card `card` and takes it, as the player would after dropping a star on a star: the card
  // turned first gives the drawn tier without an advert. Runs no frame after the take.
  void TakeGiftCard(int card = 0) {
    GiftCardView& view = giftCards();
    ASSERT_TRUE(view.gameObject().ActiveInHierarchy()) << "the gift card view is not open";
    view.StartFront(card);
    ASSERT_GT(FramesUntil(300, [&] { return view.mCardState == GiftCardView::CardState::Front; }), 0);
    view.GetGift(card);
  }
  std::vector<PopupRequest> Requests() { return popups().TakeRequests(); }
  static bool Has(const std::vector<PopupRequest>& r, const std::string& name, int number) {
    for (const auto& q : r) {
      if (q.name == name && q.number == number) return true;
    }
    return false;
  }
};

}  // namespace anvil::test
