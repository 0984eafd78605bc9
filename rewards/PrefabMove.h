#pragma once
#include "platform/Component.h"
#include "platform/GameObject.h"

namespace anvil {

class AdManager;
class GameManager;
class GameObject;
class PlayerState;
class PopUpManager;

// An object of the main scene that moves left across the battle strip, keeping pace with the warrior's
// walk, and is put back in the pool once it passes its goal.
class PrefabMove : public Component {
 public:
  PrefabMove() { SetPhases(0); }

  // The warrior's move event: the speed follows the warrior's move bonus.
  void MoveEvent(float moveSpeedTotal);

  GameManager* _gameManager = nullptr;
  PlayerState* _playerState = nullptr;
  // Base speed in units per second, and the goal x at which it leaves (scene values).
  float _oriMoveSpeed = 1.0f;
  float _moveSpeed = 1.0f;
  float _goalPos = -7.0f;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
  // The flight: left by the speed each frame until past the goal.
  virtual Routine Move();
};

// The stork and the goblin: a flyer at a fixed speed that the player taps for the advert manager's
// reward or goblin shop. While it flies the shop button stays in its place, disabled; when it leaves,
// tapped or not, the advert timer starts again.
class StorkMove : public PrefabMove {
 public:
  // The tap: the stork gives its reward, the goblin opens its shop; the shop button works again 1 s later.
  void ClickBtn();
  void OnTouchDown(Vec2 world) override;

  AdManager* _adManager = nullptr;
  PopUpManager* _popUpManager = nullptr;
  // The tap area shown while it flies, and the main screen's shop button (scene).
  GameObject* _storkBtn = nullptr;
  GameObject* _shopBtn = nullptr;
  // 0 the stork, 1 the goblin: its index in the advert manager's flyers.
  int _storkNum = 0;
  // Seconds after a tap until the shop button works again.
  float _shopBtnDelay = 1.0f;

 protected:
  void OnEnable() override;
  void OnStart() override;
  void OnDisable() override;
  Routine Move() override;

 private:
  // Enables the shop button again after `seconds` (at once for 0), when this flight disabled it.
  void ReleaseShop(float seconds);

  Handle<AdManager> adManager_;
  Handle<GameObject> tapArea_;
  Handle<GameObject> heldShop_;  // the shop button while this flight holds it disabled
};

// The tap area of a flyer: a touch on it is a tap on the flyer.
class StorkTapArea : public Component {
 public:
  StorkTapArea() { SetPhases(0); }
  void OnTouchDown(Vec2 world) override;

  StorkMove* _stork = nullptr;
};

}  // namespace anvil
