/*
 * Maps animation event names to two tint changes and an animator trigger; a name it does not know
 * is ignored.
 */
#include "combat/DamageEffect.h"

#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "platform/SpriteRenderer.h"

namespace anvil {

void DamageEffect::OnAnimationEvent(std::string_view name) {
  if (name == "DamagedEffectStart") {
    DamagedEffectStart();
  } else if (name == "DamagedEffectEnd") {
    DamagedEffectEnd();
  } else if (name == "SetIdle") {
    SetIdle();
  }
}

void DamageEffect::DamagedEffectStart() {
  // The tint is set outright, not blended, so repeated starts do not build up.
  if (_bodySpriteRenderer) _bodySpriteRenderer->SetColor(_damageMaterial);
}

void DamageEffect::DamagedEffectEnd() {
  if (_bodySpriteRenderer) _bodySpriteRenderer->SetColor(_oriMaterial);
}

void DamageEffect::SetIdle() {
  if (_animator) _animator->SetTrigger("Idle");
}

}  // namespace anvil
