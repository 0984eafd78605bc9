#pragma once
#include <string_view>

#include "platform/Component.h"
#include "platform/Math.h"

namespace anvil {

class Animator;
class SpriteRenderer;

// Flashes a monster's body while it is hit; its "Damage" clip calls the three operations by name.
class DamageEffect : public Component {
 public:
  DamageEffect() { SetPhases(0); }

  void OnAnimationEvent(std::string_view name) override;
  // Puts the hit tint on the body.
  void DamagedEffectStart();
  // Puts the normal tint back.
  void DamagedEffectEnd();
  // Back to the idle state.
  void SetIdle();

  Color _oriMaterial{};
  Color _damageMaterial{1.0f, 0.35f, 0.35f, 1.0f};
  SpriteRenderer* _bodySpriteRenderer = nullptr;
  Animator* _animator = nullptr;
};

}  // namespace anvil
