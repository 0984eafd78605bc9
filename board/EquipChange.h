#pragma once
#include <string>

#include "platform/Component.h"

namespace anvil {

class Animator;
class GameObject;
class Image;

// The box that shows a new best piece flying onto the warrior.
class EquipChange : public Component {
 public:
  EquipChange() { SetPhases(0); }

  // Shows the box with the sprite and plays its "Exit" animation.
  void BoxAniStart(const std::string& sprite);

  Image* _boxImage = nullptr;
  Animator* _boxAni = nullptr;
  GameObject* _box = nullptr;

 protected:
  void OnCreate() override;
};

}  // namespace anvil
