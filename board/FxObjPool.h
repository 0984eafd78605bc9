#pragma once
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace anvil {

class Animator;
class GameObject;

// Cycles a fixed set of five interface effects: each call shows the next one, the sixth reuses the first.
class FxObjPool : public Component {
 public:
  static constexpr int EFFECT_COUNT = 5;

  FxObjPool() { SetPhases(0); }

  // Shows the next effect under `parent` at `_localTr` and fires its "Start" trigger.
  void ShowFx(GameObject* parent);

  std::vector<Animator*> _fxAni;
  int _countNum = 0;
  Vec2 _localTr{0.0f, 0.0f};
};

}  // namespace anvil
