#pragma once
#include <string>
#include <vector>

#include "PlaySceneFixture.h"
#include "board/EquipStar.h"
#include "board/EquipWeapon.h"
#include "board/MouseEventEquip.h"
#include "board/PlayFirst.h"
#include "platform/CircleCollider.h"

namespace anvil::test {

// The main scene with handles on the forge board: its category managers, the pieces of a tab, a finger
// that drags, and a way to put a piece of any tier on a tab.
class BoardFixture : public PlaySceneFixture {
 protected:
  EquipWeapon& equip(int kind) { return *FindEquip(kind); }
  EquipWeapon* FindEquip(int kind) {
    const char* names[] = {"Main/EquipWeapon0", "Main/EquipWeapon1", "Main/EquipWeapon2", "Main/EquipPet"};
    GameObject* o = scene().Find(names[kind]);
    return o ? o->GetComponent<EquipWeapon>() : nullptr;
  }
  EquipStar& stars() { return Get<EquipStar>("Main/EquipStar"); }
  PlayFirst& guide() { return Get<PlayFirst>("Main/PlayFirst"); }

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
  // Runs until the hammers have struck and every piece in flight has landed.
  void Settle() { Frames(60); }
  // Places a piece of a tier on a tab directly, counted like a forged one.
  MouseEventEquip* Spawn(int kind, int tier, Vec2 at) {
    EquipWeapon& e = equip(kind);
    GameObject* o = EquipObjectPool::current->GetObject(*e.TierPrefab(tier));
    MouseEventEquip* piece = e.PlacePiece(*o, at.x, at.y, gm()._curPocket);
    gm().AddPieces(kind);
    return piece;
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
