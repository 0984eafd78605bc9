// Merging and arranging: the automatic combine of the best pair and the arrangement of a tab's pieces on
// the fixed slots of its pockets.
#include <algorithm>

#include "board/GameManager.h"
#include "board/MouseEventEquip.h"
#include "platform/CircleCollider.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/PopUpManager.h"

namespace anvil {

void GameManager::Combine(int kind) {
  if (!IsKind(kind) || !_tapForder[static_cast<size_t>(kind)]) return;
  GameObject& folder = *_tapForder[static_cast<size_t>(kind)];
  CombineList.clear();
  for (size_t i = 0; i < folder.ChildCount(); ++i) {
    GameObject& child = folder.Child(i);
    if (!child.ActiveSelf() || !child.CompareTag("Equip")) continue;
    auto* piece = child.GetComponent<MouseEventEquip>();
    if (!piece || piece->_autoMoving || piece->_mouseButtonDown || piece->_maxLevel) continue;
    CombineList.push_back(piece);
  }
  // Equal tiers keep their child order, so the same board always picks the same pair.
  std::stable_sort(CombineList.begin(), CombineList.end(), Sort{});
  size_t b = 0;
  while (b + 1 < CombineList.size() && CombineList[b]->tearLevel != CombineList[b + 1]->tearLevel) ++b;
  if (b + 1 >= CombineList.size()) return;
  MouseEventEquip* t1 = CombineList[b];
  MouseEventEquip* t2 = CombineList[b + 1];
  t1->_autoMoving = true;
  t2->_autoMoving = true;
  const bool firstShown = t1->pocketNum == _curPocket;
  const bool secondShown = t2->pocketNum == _curPocket;
  if (firstShown && secondShown) {
    t1->CurMove(&t2->gameObject(), t2->_mouseButtonDown);
  } else if (firstShown) {
    t2->PocketMove(&t1->gameObject(), t1->_mouseButtonDown);
  } else if (secondShown) {
    t1->PocketMove(&t2->gameObject(), t2->_mouseButtonDown);
  } else {
    t2->NoAniMove(&t1->gameObject(), t1->_mouseButtonDown);
  }
  StartRoutine(ClearReservation(Handle<GameObject>(&t1->gameObject()), t1->EnableCount(),
                                Handle<GameObject>(&t2->gameObject()), t2->EnableCount()));
}

Routine GameManager::ClearReservation(Handle<GameObject> first, int firstEnables, Handle<GameObject> second,
                                      int secondEnables) {
  co_await Wait(autoTime);
  // A piece merged meanwhile went back to its pool and may be on the board again as a new piece, perhaps
  // reserved by a newer combine: only the same life of the piece has its reservation cleared.
  const std::pair<GameObject*, int> reserved[] = {{first.Get(), firstEnables}, {second.Get(), secondEnables}};
  for (const auto& [o, enables] : reserved) {
    if (!o) continue;
    auto* piece = o->GetComponent<MouseEventEquip>();
    if (piece && piece->EnableCount() == enables) piece->_autoMoving = false;
  }
}

void GameManager::AutoCombineButton(int num) {
  if (_autoIcon[1]) {
    _autoIcon[1]->SetActive(false);
    _autoIcon[1]->SetActive(true);
  }
  Combine(num);
}

void GameManager::ClickArrayBtn() { FirstArray(_curTap); }

void GameManager::FirstArray(int kind) {
  if (!IsKind(kind) || !_tapForder[static_cast<size_t>(kind)]) return;
  // A pocket holds as many pieces as the scene gave it slots; the pockets are the scene's pocket buttons.
  const size_t slots = _arryPos.size();
  const size_t pockets = _pocketCol.size();
  if (slots == 0 || pockets == 0) {
    Log::Warning("the board has no pocket slots; arranging skipped");
    return;
  }
  GameObject& folder = *_tapForder[static_cast<size_t>(kind)];
  std::vector<MouseEventEquip*> items;
  for (size_t i = 0; i < folder.ChildCount(); ++i) {
    GameObject& child = folder.Child(i);
    if (child.CompareTag("ObjPool")) continue;
    if (auto* piece = child.GetComponent<MouseEventEquip>()) items.push_back(piece);
  }
  std::stable_sort(items.begin(), items.end(), Sort{});
  const size_t n = items.size();
  auto pocketShown = [this](size_t index) {
    return index < _pocketCol.size() && _pocketCol[index] && _pocketCol[index]->ActiveSelf();
  };
  // The pieces decide which pockets are needed; the last one they reach must be open, or nothing moves.
  // Stars sort after every piece and fill the open slots that are left; stars beyond them stay where they
  // are (a pocket button takes no more objects than it has slots, but a star forged on a full pocket lands
  // there all the same).
  const size_t pieces = static_cast<size_t>(
      std::count_if(items.begin(), items.end(), [](const MouseEventEquip* item) { return item->tearLevel > 0; }));
  const size_t lastPocket = pieces == 0 ? 0 : std::min((pieces - 1) / slots, pockets - 1);
  if (lastPocket >= 1 && !pocketShown(lastPocket)) {
    if (_popUpManager) _popUpManager->CautionPopUp(CAUTION_POCKET_CLOSED);
    return;
  }
  size_t openPockets = 1;
  while (openPockets < pockets && pocketShown(openPockets)) ++openPockets;
  Arraylist.clear();
  const size_t placed = std::min(n, openPockets * slots);
  for (size_t i = 0; i < placed; ++i) {
    const int pocket = static_cast<int>(i / slots) + 1;
    ArraySetPos(&items[i]->gameObject(), _arryPos[i % slots], pocket);
    Arraylist.push_back(&items[i]->gameObject());
  }
  if (placed < n && openPockets < pockets && _popUpManager) _popUpManager->CautionPopUp(CAUTION_POCKET_CLOSED);
}

void GameManager::ArrangeLoaded(int kind) {
  if (!IsKind(kind) || !_tapForder[static_cast<size_t>(kind)]) return;
  const size_t slots = _arryPos.size();
  const size_t pockets = _pocketCol.size();
  GameObject& folder = *_tapForder[static_cast<size_t>(kind)];
  std::vector<MouseEventEquip*> items;
  for (size_t i = 0; i < folder.ChildCount(); ++i) {
    GameObject& child = folder.Child(i);
    if (child.CompareTag("ObjPool") || !child.ActiveSelf()) continue;
    if (auto* piece = child.GetComponent<MouseEventEquip>()) items.push_back(piece);
  }
  // A save that kept no pockets (an earlier version) is laid out as the arrange button does.
  const bool saved = !items.empty() && std::all_of(items.begin(), items.end(), [](auto* p) { return p->pocketNum >= 1; });
  if (!saved || slots == 0 || pockets == 0) {
    FirstArray(kind);
    return;
  }
  auto pocketShown = [this](size_t index) {
    return index == 0 || (index < _pocketCol.size() && _pocketCol[index] && _pocketCol[index]->ActiveSelf());
  };
  size_t openPockets = 1;
  while (openPockets < pockets && pocketShown(openPockets)) ++openPockets;
  // Each object goes back to the pocket it was saved in, laid out there in tier order; what its pocket has
  // no slot for (or a pocket no longer open) takes the first free slot of the open pockets, and what finds
  // none stays in its pocket, or the first, at a landing point.
  std::vector<size_t> used(openPockets, 0);
  std::vector<MouseEventEquip*> spill;
  std::vector<std::vector<MouseEventEquip*>> byPocket(openPockets);
  for (MouseEventEquip* item : items) {
    const size_t p = static_cast<size_t>(item->pocketNum - 1);
    (p < openPockets ? byPocket[p] : spill).push_back(item);
  }
  Arraylist.clear();
  auto place = [&](MouseEventEquip* item, size_t pocket) {
    ArraySetPos(&item->gameObject(), _arryPos[used[pocket]++], static_cast<int>(pocket) + 1);
    Arraylist.push_back(&item->gameObject());
  };
  for (size_t p = 0; p < openPockets; ++p) {
    std::stable_sort(byPocket[p].begin(), byPocket[p].end(), Sort{});
    for (MouseEventEquip* item : byPocket[p]) {
      if (used[p] < slots) {
        place(item, p);
      } else {
        spill.push_back(item);
      }
    }
  }
  std::stable_sort(spill.begin(), spill.end(), Sort{});
  size_t p = 0;
  for (MouseEventEquip* item : spill) {
    while (p < openPockets && used[p] >= slots) ++p;
    if (p < openPockets) {
      place(item, p);
      continue;
    }
    const int pocket = item->pocketNum >= 1 && static_cast<size_t>(item->pocketNum) <= openPockets ? item->pocketNum : 1;
    ArraySetPos(&item->gameObject(), RandomLandingPoint() + item->_pivot, pocket);
  }
}

void GameManager::ArraySetPos(GameObject* item, Vec2 slot, int pocket) {
  if (!item) return;
  auto* piece = item->GetComponent<MouseEventEquip>();
  if (!piece) return;
  const Vec2 home = slot - piece->_pivot;
  item->SetPosition(home);
  piece->SetHome(home);
  piece->pocketNum = pocket;
  if (pocket != _curPocket) item->SetPosition(piece->_movePos);
}

}  // namespace anvil
