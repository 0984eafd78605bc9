/*
 * Keeps a pet attacking in step with the warrior. The warrior's events switch _attacking and the
 * look, while AttackLoop runs all along and shows the attack object only during a fight. The
 * damage lands later, when PetAttack is called, on the target that monster arrival sets and
 * withdrawal clears.
 */
#include "combat/Pet.h"

#include "combat/CombatMath.h"
#include "combat/MonsterDamage.h"
#include "combat/MonsterMove.h"
#include "combat/PlayerState.h"
#include "combat/PlayerWpState.h"
#include "platform/GameObject.h"

namespace anvil {
namespace {


}  // namespace

void Pet::OnCreate() {
  _power = combat::PetBasePower(_tearLevel, _delayTime);
  _petDmg = _power;
}

void Pet::OnEnable() {
  PlayerState::MoveEvent.Add(this, [this](float rate) { MoveEvent(rate); });
  PlayerState::AttackEvent.Add(this, [this] { AttackEvent(); });
  MonsterMove::AttackStartEvent.Add(this, [this](MonsterDamage* m) { AttackStartEvent(m); });
  MonsterDamage::WithdrawnEvent.Add(this, [this](MonsterDamage* m) {
    if (_monsterDamage == m) _monsterDamage = nullptr;
  });
  PlayerPtState::PetPowerEvent.Add(this, [this](double power, double bonus) { PetPowerEvent(power, bonus); });
  // Pulls the current figures at once, because a power event raised while the pet was disabled did
  // not reach it.
  if (_PlayerPtState) PetPowerEvent(_PlayerPtState->_defaultPower, _PlayerPtState->_bonus);
  attacks_ = 0;
  if (_playerState && _playerState->_attacking) {
    AttackEvent();
  } else {
    MoveEvent(0.0f);
  }
  StartRoutine(AttackLoop());
}

void Pet::OnDisable() { DetachAllHandlers(); }

void Pet::OnStart() {
  // Picks up a monster whose arrival was announced before this pet was listening.
  if (_playerState) _monsterDamage = _playerState->_monsterDamage;
}

void Pet::PetPowerEvent(double artifactPower, double bonus) {
  _petDmg = combat::PetDamage(_power, artifactPower, bonus, _playerState ? _playerState->_warriorBuyCount : 0);
}

void Pet::AttackEvent() {
  _attacking = true;
  SetActiveIf(_petAniObject[0], false);
  SetActiveIf(_petAniObject[1], true);
  const float speed = _playerState && _playerState->_attackSpeedTotal > 0.0f ? _playerState->_attackSpeedTotal : 1.0f;
  // A delay of 2.3 at attack speed 1.15 gives 2 seconds. A wait already running keeps its old
  // length; the new one counts from the next round.
  _speedTime = _delayTime / speed;
  wait_ = _speedTime;
}

void Pet::MoveEvent(float) {
  _attacking = false;
  SetActiveIf(_petAniObject[1], false);
  SetActiveIf(_petAniObject[0], true);
}

void Pet::AttackStartEvent(MonsterDamage* monster) { _monsterDamage = monster; }

Routine Pet::AttackLoop() {
  for (;;) {
    if (_attacking && _petAttack) {
      // Shown again from hidden, so its attack clip or flight starts over.
      _petAttack->SetActive(false);
      _petAttack->SetActive(true);
    }
    if (wait_ > 0.0f) {
      co_await Wait(wait_);
    } else {
      // The loop must suspend on every round; without this, a zero wait would spin forever within
      // one frame.
      co_await NextFrame();
    }
  }
}

void Pet::PetAttack() {
  SetActiveIf(_petAttack, false);
  ++attacks_;
  // Places 1 to 4 become attack kinds 2 to 5, which the monster treats as pet hits: own number
  // position and colour, no flinch.
  if (_monsterDamage) _monsterDamage->Damaged(false, _petDmg, _posNum + 1, nullptr);
}

}  // namespace anvil
