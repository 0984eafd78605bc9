#pragma once
#include "platform/Component.h"
#include "platform/Math.h"

namespace anvil {

class PlayerState;

// Scrolls one background layer left while the warrior moves and wraps it back to its start.
class BackgroundMove : public Component {
 public:
  explicit BackgroundMove(float oriMoveSpeed = 1.0f) : _oriMoveSpeed(oriMoveSpeed) { SetPhases(kUpdate); }

  float _oriMoveSpeed;
  float _moveSpeed = 0.0f;
  float _movePos = -9.35f;
  Vec2 _oriPos{0.0f, -1.1f};
  PlayerState* _playerState = nullptr;

 protected:
  void OnEnable() override;
  void OnUpdate() override;
};

}  // namespace anvil
