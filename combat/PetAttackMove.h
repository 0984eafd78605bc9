#pragma once
#include "platform/Component.h"
#include "platform/Math.h"

namespace anvil {

class GameObject;
class Pet;

// The projectile of a pet that shoots: flies from its start to the monster's hit point, hits there and
// jumps back.
class PetAttackMove : public Component {
 public:
  Pet* _pet = nullptr;
  float _moveSpeed = 8.0f;
  GameObject* _oriPos = nullptr;
  Vec2 _targetPos{};

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  bool targetTaken_ = false;
};

}  // namespace anvil
