/*
 * Turns touches on board pieces into drags, pocket moves and merges, and runs the automatic merges
 * as routines. A touch down marks the piece as held, drags follow the finger inside the bounds,
 * and the release gathers the colliders at the drop point, of which the first that fits decides
 * the outcome. Merges end in EquipWeapon::DeleteObject, whether started by hand or by a glide. The
 * held flag links the two paths: a glide or jump gives up once its piece is held. Stars reuse the
 * release and pocket steps but open the gift cards.
 */
#include "board/MouseEventEquip.h"

#include <algorithm>
#include <cmath>

#include "board/Bag.h"
#include "board/EquipStar.h"
#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "platform/CircleCollider.h"
#include "platform/Engine.h"
#include "platform/SpriteRenderer.h"
#include "platform/TouchInput.h"
#include "ui/PopUpManager.h"

namespace anvil {
namespace {

constexpr float kGlideSpeed = 20.0f;   // units per second of the glide to the midpoint
constexpr float kPocketSpeed = 40.0f;  // units per second of the glide onto a partner
constexpr float kJumpWait = 0.5f;

// Returns `to` itself once it is within one step, so that Glide can compare positions exactly. A
// distance of 2 with a step of 0.5 moves a quarter of the way; the zero-length test keeps the
// division away from 0.
Vec2 StepToward(Vec2 from, Vec2 to, float maxStep) {
  const Vec2 d = to - from;
  const float len = d.Length();
  if (len <= maxStep || len == 0.0f) return to;
  return from + d * (maxStep / len);
}

}  // namespace

void MouseEventEquip::OnCreate() {
  // Doubles per tier: tier 1 gives 1, tier 4 gives 8, and a star's tier 0 gives 0.5.
  power = std::pow(2.0, tearLevel - 1);
  _collider2D = gameObject().GetComponent<CircleCollider>();
  if (_collider2D) _pivot = _collider2D->Offset();
  _sr = gameObject().GetComponent<SpriteRenderer>();
  if (typeNum == KIND_PET && gameObject().ChildCount() > 0) _petBody = &gameObject().Child(0);
}

void MouseEventEquip::OnStart() {
  _maxLevel = _equip && tearLevel == _equip->_maxTearLevel;
  if (_gameManager && _gameManager->_iphoneX) {
    static constexpr float kTop[] = {0.0f, 1.0f, 1.0f, 0.5f};
    static constexpr float kBottom[] = {-6.0f, -5.8f, -6.0f, -6.3f};
    const int k = ClampKind(typeNum);
    _moveYPosUp = kTop[k];
    _moveYPosDown = kBottom[k];
    _moveXPosLeft = -3.3f;
    _moveXPosRight = 3.3f;
  }
  if (_gameManager && _gameManager->_s8Plus) {
    _moveXPosLeft = -3.3f;
    _moveXPosRight = 3.3f;
  }
}

void MouseEventEquip::OnEnable() {
  ++enableCount_;
  // A pooled piece may come back with the state of its last use, so the held and moving flags
  // start afresh.
  _mouseButtonDown = false;
  _autoMoving = false;
  _col2D = nullptr;
  GameManager::MoveEvent.Add(this, [this] { MoveEvent(); });
}

void MouseEventEquip::OnDisable() {
  // Handlers belong to this component; a disabled piece must not answer pocket switches.
  DetachAllHandlers();
  _autoMoving = false;
  _mouseButtonDown = false;
}

// A home at x 2 gets its parked place at x -13. The object itself stays where it is until
// MoveEvent runs.
void MouseEventEquip::SetHome(Vec2 home) {
  oriPos = home;
  _movePos = {home.x - PARK_OFFSET, home.y};
}

float MouseEventEquip::ClampY(float y) const { return std::clamp(y, _moveYPosDown, _moveYPosUp); }

void MouseEventEquip::MoveEvent() {
  if (!_gameManager) return;
  gameObject().SetPosition(pocketNum == _gameManager->_curPocket ? oriPos : _movePos);
}

void MouseEventEquip::OnTouchDown(Vec2) {
  if (_gameManager && _gameManager->ModalOpen()) return;
  _mouseButtonDown = true;
  if (_sr) _sr->SetSortingOrder(1);
}

void MouseEventEquip::OnTouchDrag(Vec2 world) {
  if ((_gameManager && _gameManager->ModalOpen()) || !_mouseButtonDown) return;
  Vec2 p = world;
  p.x = std::clamp(p.x, _moveXPosLeft, _moveXPosRight);
  p.y = std::clamp(p.y, _moveYPosDown, _moveYPosUp);
  gameObject().SetPosition(p);
}

void MouseEventEquip::ReleaseLook() {
  _mouseButtonDown = false;
  if (_sr) _sr->SetSortingOrder(0);
}

Vec2 MouseEventEquip::DropCenter() const { return gameObject().Position() + _pivot; }

namespace {
// Objects of the current tab's folder in pocket `pocket`, goblin bags and effects excluded.
int CountInPocket(GameManager& gm, int pocket) {
  GameObject* folder = gm._tapForder[static_cast<size_t>(ClampKind(gm._curTap))];
  if (!folder) return 0;
  int count = 0;
  for (size_t i = 0; i < folder->ChildCount(); ++i) {
    GameObject& child = folder->Child(i);
    if (child.CompareTag("ObjPool")) continue;
    if (auto* piece = child.GetComponent<MouseEventEquip>(); piece && piece->pocketNum == pocket) ++count;
  }
  return count;
}
}  // namespace

bool MouseEventEquip::Release(std::vector<CircleCollider*>& hits) {
  if (_gameManager && _gameManager->ModalOpen()) return false;
  ReleaseLook();
  if (!_collider2D || !_gameManager) return false;
  hits = TouchInput::OverlapCircle(GetEngine(), DropCenter(), _collider2D->WorldRadius());
  return true;
}

// pocketNum must change before MoveEvent, which compares it with the shown pocket: a piece sent to
// a hidden pocket is parked at once, one sent to the shown pocket goes home.
void MouseEventEquip::EnterPocket(Bag& bag) {
  pocketNum = bag._bagNum;
  bag.InPocket();
  MoveEvent();
}

// Callers come through Release, which has already ruled out a missing _gameManager. With 10 slots,
// 9 pieces in the pocket let this one in and 10 turn it away.
bool MouseEventEquip::TryEnterPocket(Bag& bag) {
  if (CountInPocket(*_gameManager, bag._bagNum) < _gameManager->SlotsPerPocket()) {
    EnterPocket(bag);
    return true;
  }
  if (_popUpManager) _popUpManager->CautionPopUp(CAUTION_BAG_FULL);
  gameObject().SetPosition(oriPos);
  return false;
}

// Walks the hits nearest first and stops at the first that takes the piece. A full pocket or an
// unequal piece passes the search on; if nothing under the drop point reacts, the piece stays
// where it was dropped.
void MouseEventEquip::OnTouchUp(Vec2 world) {
  std::vector<CircleCollider*> hits;
  if (!Release(hits)) return;
  for (CircleCollider* hit : hits) {
    GameObject& other = hit->gameObject();
    if (&other == &gameObject()) continue;
    if (other.CompareTag("Pocket")) {
      auto* bag = other.GetComponent<Bag>();
      if (!bag) continue;
      if (TryEnterPocket(*bag)) return;
      continue;
    }
    if (other.CompareTag("ObjPool")) return;
    auto* piece = other.GetComponent<MouseEventEquip>();
    if (piece && piece->tearLevel == tearLevel && piece->typeNum == typeNum && tearLevel > 0) {
      _col2D = &other;
      if (_equip && tearLevel == _equip->_maxTearLevel) return;  // top-tier pieces never merge
      // A merge by hand passes the finger's position and false, the automatic ones their meeting
      // point and true.
      if (_equip) _equip->DeleteObject(typeNum, tearLevel, &gameObject(), &other, world.x, world.y, false);
      return;
    }
  }
}

// Clears the moving flag of both pieces, so that an aborted merge does not leave the partner
// marked as moving.
bool MouseEventEquip::MoveAborted(MouseEventEquip* other, bool otherHeld) {
  if (_mouseButtonDown || otherHeld) {
    _autoMoving = false;
    if (other) other->_autoMoving = false;
    return true;
  }
  return false;
}

void MouseEventEquip::CurMove(GameObject* delObj, bool delObjMouseDown) {
  if (!delObj) return;
  moveRoutine_ = StartRoutine(Glide(Handle<GameObject>(delObj), delObjMouseDown, true));
}

void MouseEventEquip::PocketMove(GameObject* delObj, bool delObjMouseDown) {
  if (!delObj) return;
  moveRoutine_ = StartRoutine(Glide(Handle<GameObject>(delObj), delObjMouseDown, false));
}

void MouseEventEquip::NoAniMove(GameObject* delObj, bool delObjMouseDown) {
  if (!delObj) return;
  moveRoutine_ = StartRoutine(JumpOnto(Handle<GameObject>(delObj), delObjMouseDown));
}

Routine MouseEventEquip::Glide(Handle<GameObject> other, bool otherHeld, bool together) {
  GameObject* start = other.Get();
  if (!start) co_return;
  auto* partner = start->GetComponent<MouseEventEquip>();
  if (MoveAborted(partner, otherHeld)) co_return;
  // Together, the meeting point is fixed in home places; a pocket switch during the glide parks both
  // pieces, and the meeting point moves with them, so the result still lands in their pocket at the
  // midpoint. Onto a partner, the target is wherever the partner is.
  auto parkShift = [this] {
    return _gameManager && pocketNum != _gameManager->_curPocket ? Vec2{PARK_OFFSET, 0.0f} : Vec2{};
  };
  // Adding the shift turns parked places into home places. Parked at x -14 and -12, the midpoint
  // -13 becomes 2; while the pocket stays hidden the target is 2 - 15 = -13, and once it is shown
  // the target is 2.
  const Vec2 midHome = (gameObject().Position() + start->Position()) * 0.5f + parkShift();
  const float speed = together ? kGlideSpeed : kPocketSpeed;
  for (;;) {
    GameObject* o = other.Get();
    // Checked before MoveAborted, which writes through `partner`, a component of that same object.
    if (!o || !o->ActiveInHierarchy()) co_return;
    if (MoveAborted(partner, otherHeld)) co_return;
    const Vec2 target = together ? midHome - parkShift() : o->Position();
    const float step = speed * GetEngine().DeltaTime();
    gameObject().SetPosition(StepToward(gameObject().Position(), target, step));
    if (together) o->SetPosition(StepToward(o->Position(), target, step));
    // When gliding onto a partner, the target is its own position, so the second half holds at
    // once and this piece's arrival decides.
    if (gameObject().Position() == target && o->Position() == target) {
      if (_equip) _equip->DeleteObject(typeNum, tearLevel, &gameObject(), o, target.x, target.y, true);
      co_return;
    }
    co_await NextFrame();
  }
}

// Checks before and after the wait, because in that half second the player may pick this piece up
// or the partner may be deactivated. The target is read afterwards, so a partner that moved
// meanwhile is still met.
Routine MouseEventEquip::JumpOnto(Handle<GameObject> other, bool otherHeld) {
  GameObject* start = other.Get();
  if (!start) co_return;
  auto* partner = start->GetComponent<MouseEventEquip>();
  if (MoveAborted(partner, otherHeld)) co_return;
  co_await Wait(kJumpWait);
  GameObject* o = other.Get();
  if (!o || !o->ActiveInHierarchy()) co_return;
  if (MoveAborted(partner, otherHeld)) co_return;
  const Vec2 target = o->Position();
  gameObject().SetPosition(target);
  if (_equip) _equip->DeleteObject(typeNum, tearLevel, &gameObject(), o, target.x, target.y, true);
}

Vec2 MouseEventStar::DropCenter() const { return gameObject().Position(); }

void MouseEventStar::OnTouchUp(Vec2 world) {
  std::vector<CircleCollider*> hits;
  if (!Release(hits)) return;
  for (CircleCollider* hit : hits) {
    GameObject& other = hit->gameObject();
    if (&other == &gameObject()) continue;
    if (other.CompareTag("Pocket")) {
      auto* bag = other.GetComponent<Bag>();
      if (!bag) continue;
      // Stars take a slot like pieces: a full pocket turns them away too, so that a pocket never holds more
      // objects than it has slots to arrange them on.
      if (TryEnterPocket(*bag)) return;
      continue;
    }
    if (other.Tag() == gameObject().Tag()) {
      const int tab = ClampKind(_gameManager->_curTap);
      if (_gameManager->HasRoom(tab)) {
        // Two stars open the gift cards, which turn them into one piece drawn from the star table.
        if (_popUpManager) _popUpManager->ShowGiftCardView(tab, tearLevel, &gameObject(), &other, world, false);
        return;
      }
      if (_popUpManager) _popUpManager->CautionPopUp(CAUTION_TAB_FULL);
    }
  }
}

// Opens the bag on the touch down, without waiting for the release. Room in the shown tab is
// checked first, so a full tab leaves the bag unopened and shows the caution.
void MouseEventGobline::OnTouchDown(Vec2 world) {
  if (!_gameManager) return;
  if (_gameManager->ModalOpen()) return;
  const int tab = ClampKind(_gameManager->_curTap);
  if (!_gameManager->HasRoom(tab)) {
    if (_popUpManager) _popUpManager->CautionPopUp(CAUTION_TAB_FULL);
    return;
  }
  if (_equipStar) _equipStar->ClickGoblineBag(tab, tearLevel, &gameObject(), world.x, world.y);
}

}  // namespace anvil
