#pragma once
#include "platform/Component.h"
#include "platform/Event.h"

namespace anvil {

class MonsterDamage;

// Walks a spawned monster towards the warrior at its base speed scaled by the warrior's move bonus; when it
// arrives the fight starts.
class MonsterMove : public Component {
 public:
  // A monster was spawned and starts its approach (the warrior answers with StartMoveCoroutine).
  static inline Event<MonsterMove*> MonsterAppearEvent;
  // A monster reached the warrior.
  static inline Event<MonsterDamage*> AttackStartEvent;

  // World x below which a monster has reached the warrior.
  static constexpr float ARRIVAL_X = 1.5f;

  explicit MonsterMove(float oriMoveSpeed = 2.0f) : _oriMoveSpeed(oriMoveSpeed) { SetPhases(0); }

  // Speed from the warrior's move bonus (percent); also on every MoveEvent of the warrior.
  void MoveSpeedCalcul(float playerMoveSpeedRate);
  // Starts walking at the warrior's move bonus.
  void StartMoveCoroutine(float playerMoveSpeedRate);

  MonsterDamage* _monsterDamage = nullptr;
  float _oriMoveSpeed;
  float _moveSpeed = 0.0f;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Routine MoveRoutine();
  Event<float>::HandlerId moveHandler_ = 0;
  bool subscribed_ = false;
};

}  // namespace anvil
