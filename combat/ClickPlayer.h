#pragma once
#include <array>

#include "platform/Component.h"
#include "platform/Math.h"

namespace anvil {

class GameObject;

// Taps on the warrior hide and re-show the side buttons; hidden ones come back by themselves after 10 s.
class ClickPlayer : public Component {
 public:
  ClickPlayer() { SetPhases(0); }

  void OnTouchUp(Vec2 world) override;
  // A tap on the warrior: shows the buttons when hidden, else hides them for 10 s.
  void ClickPlayerBtn();
  // Moves the side buttons to their shown place.
  void ClickShow();
  // Moves the side buttons to their hidden places.
  void ClickHide();
  // True while the left buttons stand at their hidden place.
  bool Hidden() const;

  std::array<GameObject*, 2> _rightBtns{};
  GameObject* _leftBtns = nullptr;
  GameObject* _rightMovePos = nullptr;
  GameObject* _leftMovePos = nullptr;
  GameObject* _oriPos = nullptr;
  float delay = 10.0f;

 private:
  Routine ShowLater();
};

}  // namespace anvil
