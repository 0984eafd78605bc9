/*
 * Flies towards a target point taken once from the hub, calls the pet's PetAttack on arrival and
 * returns to _oriPos for the next flight.
 */
#include "combat/PetAttackMove.h"

#include "board/ParentComponent.h"
#include "combat/Pet.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace anvil {

void PetAttackMove::OnStart() {
  if (GameObject* root = gameObject().GetScene().Find("Main")) {
    if (auto* hub = root->GetComponent<ParentComponent>()) _targetPos = hub->_targetPos;
  }
  targetTaken_ = true;
}

void PetAttackMove::OnUpdate() {
  if (!targetTaken_) return;
  GameObject& self = gameObject();
  const Vec2 at = self.Position();
  const Vec2 to = _targetPos - at;
  const float step = _moveSpeed * GetEngine().DeltaTime();
  // Arrival is tested against this frame's step, which prevents overshooting and keeps a zero
  // distance away from the division below.
  if (to.Length() <= step) {
    self.SetPosition(_targetPos);
    if (_pet) _pet->PetAttack();
    if (_oriPos) self.SetPosition(_oriPos->Position());
    return;
  }
  self.SetPosition(at + to * (step / to.Length()));
}

}  // namespace anvil
