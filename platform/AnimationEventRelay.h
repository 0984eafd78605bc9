#pragma once
#include <string_view>

#include "platform/Component.h"
#include "platform/GameObject.h"

namespace anvil {

// Hands the clip events of its object's animator on to a component elsewhere in the scene (the manager
// that owns the behaviour), as if that component sat beside the animator.
class AnimationEventRelay final : public Component {
 public:
  // A relay to `target`, which must be in the same scene.
  explicit AnimationEventRelay(Component* target = nullptr) : target_(target) { SetPhases(0); }

  void OnAnimationEvent(std::string_view name) override {
    if (target_ && !target_->gameObject().DestroyRequested()) target_->OnAnimationEvent(name);
  }

 private:
  Component* target_;
};

}  // namespace anvil
