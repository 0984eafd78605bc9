#pragma once
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"

namespace anvil {

class CircleCollider;
class EquipWeapon;
class GameManager;
class PopUpManager;
class SpriteRenderer;

// One piece on the board: its kind, tier, pocket and two positions (home, and parked 15 units to the left
// while its pocket is hidden). The player drags it; dropped on an equal piece it merges, dropped on a
// pocket button it moves there. Automatic merges glide it onto its partner.
class MouseEventEquip : public Component {
 public:
  MouseEventEquip() { SetPhases(0); }
  // How far to the left a piece is parked while its pocket is not shown.
  static constexpr float PARK_OFFSET = 15.0f;

  void OnTouchDown(Vec2 world) override;
  void OnTouchDrag(Vec2 world) override;
  void OnTouchUp(Vec2 world) override;

  // Goes home when its pocket is shown, else to its parked place.
  virtual void MoveEvent();
  // Glides with `delObj` to their midpoint and merges there.
  virtual void CurMove(GameObject* delObj, bool delObjMouseDown);
  // Glides onto `delObj` and merges there.
  void PocketMove(GameObject* delObj, bool delObjMouseDown);
  // Jumps onto `delObj` after 0.5 s and merges there.
  void NoAniMove(GameObject* delObj, bool delObjMouseDown);
  // Sets home and parked places from a home position.
  void SetHome(Vec2 home);
  // The drag bounds: left x, right x, top y, bottom y.
  float ClampY(float y) const;
  // How many times the piece was enabled; a pooled object taken again as a new piece counts up.
  int EnableCount() const { return enableCount_; }

  int typeNum = 0;
  int pocketNum = 1;
  int tearLevel = 1;
  double power = 1.0;
  Vec2 oriPos{};
  Vec2 _movePos{};
  CircleCollider* _collider2D = nullptr;
  GameObject* _col2D = nullptr;
  bool _mouseButtonDown = false;
  bool _autoMoving = false;
  SpriteRenderer* _sr = nullptr;
  EquipWeapon* _equip = nullptr;
  GameManager* _gameManager = nullptr;
  PopUpManager* _popUpManager = nullptr;
  Vec2 _pivot{};
  float _moveXPosRight = 4.0f;
  float _moveXPosLeft = -4.0f;
  float _moveYPosUp = 1.0f;
  float _moveYPosDown = -6.5f;
  bool _maxLevel = false;
  GameObject* _petBody = nullptr;
  float _petBodyZ = 0.0f;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  // Where the drop is looked for: the piece's position plus its touch offset.
  virtual Vec2 DropCenter() const;
  void ReleaseLook();
  // The finger let go: unless the board ignores touches, the piece looks released and `hits` holds the
  // colliders at its drop point, nearest first; false when the touch is ignored.
  bool Release(std::vector<CircleCollider*>& hits);
  // Moves the piece into the pocket of a pocket button.
  void EnterPocket(class Bag& bag);
  // Moves into the pocket of `bag` when it has a free slot; else the full-pocket caution and back home.
  bool TryEnterPocket(class Bag& bag);

 private:
  // Glides to the midpoint with `other` (together) or onto it, then merges.
  Routine Glide(Handle<GameObject> other, bool otherHeld, bool together);
  Routine JumpOnto(Handle<GameObject> other, bool otherHeld);
  bool MoveAborted(MouseEventEquip* other, bool otherHeld);
  RoutineId moveRoutine_{};
  int enableCount_ = 0;
};

// A star: a piece of tier 0 that merges with another star into a random piece through the gift cards.
class MouseEventStar : public MouseEventEquip {
 public:
  void OnTouchUp(Vec2 world) override;

 protected:
  Vec2 DropCenter() const override;
};

// A sealed goblin bag: touched, it opens into a piece of its tier.
class MouseEventGobline : public Component {
 public:
  MouseEventGobline() { SetPhases(0); }
  void OnTouchDown(Vec2 world) override;

  GameManager* _gameManager = nullptr;
  PopUpManager* _popUpManager = nullptr;
  class EquipStar* _equipStar = nullptr;
  int tearLevel = 1;

  // The tier of the piece the bag opens into, given by the shop or the postbox that grants it.
  void SetTier(int tier) { tearLevel = tier; }
};

// Orders pieces by tier, highest first.
struct Sort {
  bool operator()(const MouseEventEquip* a, const MouseEventEquip* b) const { return a->tearLevel > b->tearLevel; }
};

}  // namespace anvil
