/*
 * Sets the layer's speed from the warrior's move and attack events and shifts the layer by it each
 * update.
 */
#include "combat/BackgroundMove.h"

#include "combat/PlayerState.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace anvil {

void BackgroundMove::OnEnable() {
  // A rate of 50 gives 1.5 times the base speed; an attack stops the layer until the next move
  // event.
  PlayerState::MoveEvent.Add(this, [this](float rate) { _moveSpeed = (rate * 0.01f + 1.0f) * _oriMoveSpeed; });
  PlayerState::AttackEvent.Add(this, [this] { _moveSpeed = 0.0f; });
}

void BackgroundMove::OnUpdate() {
  if (_moveSpeed == 0.0f) return;
  GameObject& layer = gameObject();
  Vec2 at = layer.LocalPosition();
  at.x -= _moveSpeed * GetEngine().DeltaTime();
  if (at.x < _movePos) at = _oriPos;
  layer.SetLocalPosition(at);
}

}  // namespace anvil
