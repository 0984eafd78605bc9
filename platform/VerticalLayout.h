#pragma once
#include <vector>

#include "platform/Component.h"

namespace anvil {

class GameObject;

// Stacks the active children of its element from the top down, each at its own height plus `spacing`,
// centred across; hidden children take no room, so the rest close up. The stack is laid out again in
// the late per-frame step whenever the set of shown children changed, or at once by Arrange().
class VerticalLayout final : public Component {
 public:
  // A stack with `spacing` canvas units between children and `padding` above the first.
  explicit VerticalLayout(float spacing = 0.0f, float padding = 0.0f) : spacing_(spacing), padding_(padding) {
    SetPhases(kLateUpdate);
  }

  // Places every shown child now.
  void Arrange();
  // Canvas units the shown children take, spacing and padding included.
  float ContentHeight() const;

 protected:
  void OnEnable() override { Arrange(); }
  void OnLateUpdate() override;

 private:
  std::vector<const GameObject*> Shown() const;

  float spacing_;
  float padding_;
  std::vector<const GameObject*> arranged_;
};

}  // namespace anvil
