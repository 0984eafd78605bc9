#pragma once
#include <array>

#include "platform/Component.h"

namespace anvil {

class GameObject;
class MonsterDamage;
class PlayerPtState;
class PlayerState;

// A combat pet beside the warrior: while the warrior fights, it attacks the monster on its own rhythm
// (its delay over the warrior's attack speed); its hits show their numbers at the pet's own place.
class Pet : public Component {
 public:
  Pet() { SetPhases(0); }

  // One hit on the target; called at the hit frame of the attack clip or by the arriving projectile.
  void PetAttack();
  // The pet's damage from the pet stat component's figures.
  void PetPowerEvent(double artifactPower, double bonus);
  // The warrior starts fighting: attacking look and the time between attacks.
  void AttackEvent();
  // The warrior moves: idle look.
  void MoveEvent(float rate);
  // A monster reached the warrior: it becomes the target.
  void AttackStartEvent(MonsterDamage* monster);

  PlayerPtState* _PlayerPtState = nullptr;
  PlayerState* _playerState = nullptr;
  MonsterDamage* _monsterDamage = nullptr;
  GameObject* _petAttack = nullptr;
  std::array<GameObject*, 2> _petAniObject{};
  // The place on the strip the pet stands at (1..4), given by the pets' manager.
  void SetPlace(int place) { _posNum = place; }
  int _oriPosNum = 0;
  int _posNum = 1;
  int _tearLevel = 1;
  float _delayTime = 2.3f;
  float _speedTime = 2.3f;
  double _petDmg = 0.0;
  double _power = 0.0;
  bool _attacking = false;
  // Attacks made since the pet was enabled.
  int AttackCount() const { return attacks_; }

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
  void OnDisable() override;

 private:
  Routine AttackLoop();
  float wait_ = 0.0f;  // 0 until the first fight sets the time between attacks
  int attacks_ = 0;
};

}  // namespace anvil
