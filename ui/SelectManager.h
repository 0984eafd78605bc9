#pragma once
#include <array>
#include <string_view>

#include "platform/Component.h"

namespace anvil {

class Animator;
class GameObject;
class Load;
class PlayOneShot;

// The warrior selection of the first run: two warriors, one shown at a time, swapped with the arrows
// behind a puff of smoke; Play keeps the shown one and goes on to the tutorial.
class SelectManager : public Component {
 public:
  SelectManager() { SetPhases(0); }

  // An arrow: the sounds, the smoke and the other warrior.
  void ClickArrow();
  // The arrow clip ended: the arrows swap.
  void SwapArrows();
  // The smoke clip ended: the smoke goes away.
  void HideSmoke();
  // Play: saves the chosen warrior ("ID") and the scene progress, and opens the tutorial.
  void ClickPlayBtn();
  // Relays the clip ends named "SwapArrows" and "HideSmoke".
  void OnAnimationEvent(std::string_view name) override;

  // The warrior now shown: 0 or 1.
  int Shown() const;

  // Scene values.
  std::array<GameObject*, 2> _warriors{};
  GameObject* _rightArrow = nullptr;
  GameObject* _leftArrow = nullptr;
  GameObject* _smoke = nullptr;
  Animator* _smokeAni = nullptr;
  PlayOneShot* _btn = nullptr;
  PlayOneShot* _boom = nullptr;
  Load* _load = nullptr;
};

}  // namespace anvil
