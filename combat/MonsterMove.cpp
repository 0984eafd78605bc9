/*
 * Moves an enabled monster left frame by frame until it passes ARRIVAL_X, then raises
 * AttackStartEvent. Enabling raises MonsterAppearEvent, whose listener must call
 * StartMoveCoroutine, since nothing here starts the walk by itself. Later MoveEvents change the
 * speed of a walk under way.
 */
#include "combat/MonsterMove.h"

#include "combat/MonsterDamage.h"
#include "combat/PlayerState.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace anvil {

void MonsterMove::OnCreate() {
  if (!_monsterDamage) _monsterDamage = gameObject().GetComponent<MonsterDamage>();
}

void MonsterMove::OnEnable() {
  if (!subscribed_) {
    moveHandler_ = PlayerState::MoveEvent.Add(this, [this](float rate) { MoveSpeedCalcul(rate); });
    subscribed_ = true;
  }
  MonsterAppearEvent.Raise(this);
}

void MonsterMove::OnDisable() {
  if (subscribed_) PlayerState::MoveEvent.Remove(moveHandler_);
  subscribed_ = false;
  _moveSpeed = 0.0f;
}

void MonsterMove::MoveSpeedCalcul(float playerMoveSpeedRate) {
  // A bonus of 50 percent on a base speed of 2 gives 1.5 * 2 = 3.
  _moveSpeed = (playerMoveSpeedRate * 0.01f + 1.0f) * _oriMoveSpeed;
}

void MonsterMove::StartMoveCoroutine(float playerMoveSpeedRate) {
  MoveSpeedCalcul(playerMoveSpeedRate);
  // Ends an earlier walk first; two running at once would move the monster twice per frame.
  StopAllRoutines();
  StartRoutine(MoveRoutine());
}

Routine MonsterMove::MoveRoutine() {
  for (;;) {
    co_await NextFrame();
    GameObject& self = gameObject();
    Vec2 at = self.Position();
    at.x -= _moveSpeed * GetEngine().DeltaTime();
    self.SetPosition(at);
    if (at.x < ARRIVAL_X) {
      _moveSpeed = 0.0f;
      AttackStartEvent.Raise(_monsterDamage);
      // Checked after the event, because a handler may have deactivated the monster.
      if (_monsterDamage && _monsterDamage->IsBoss() && self.ActiveInHierarchy()) _monsterDamage->BossTimerStart();
      co_return;
    }
  }
}

}  // namespace anvil
