/*
 * Runs the warrior as a cycle of walking and fighting that is driven by events and by its
 * animation clip. A monster appears and is told to walk, its arrival switches to attacking, and
 * its death or withdrawal goes through MonsterReset back to Move. During a fight the clip calls
 * Attack, which lands one or more strikes, and AttackEndEvent, which asks for the next swing. The
 * _attacking flag and _monsterDamage are shared by all of this and decide whether a speed change
 * goes to the attack or to the walk. The rage mode raises both speeds for a while, and the
 * selection panel swaps the body and its animator.
 */
#include "combat/PlayerState.h"

#include <cmath>
#include <string>

#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "board/ObjectPool.h"
#include "board/ParentComponent.h"
#include "combat/CombatMath.h"
#include "combat/Generator.h"
#include "combat/MonsterDamage.h"
#include "combat/MonsterMove.h"
#include "combat/StageManager.h"
#include "persistence/SaveLoadData.h"
#include "platform/Animator.h"
#include "platform/ChannelSdk.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/RectTransform.h"
#include "platform/SpriteRenderer.h"
#include "platform/UiText.h"
#include "ui/PopUpManager.h"
#include "ui/TimerText.h"
#include "ui/SoundManager.h"
#include "upgrades/SkillOnOff.h"

namespace anvil {
namespace {



}  // namespace

void PlayerState::OnCreate() {
  if (GameObject* parent = gameObject().Parent()) {
    // The peers come from the hub on the parent object; without a parent or hub they keep their
    // assigned values.
    if (auto* hub = parent->GetComponent<ParentComponent>()) {
      _gameManager = hub->_gameManager;
      _popUpManager = hub->_popUpManager;
      _shopManager = hub->_shopManager;
      _stageManager = hub->_stageManager;
      _generator = hub->_generator;
      _soundManager = hub->_soundManager;
    }
  }
}

void PlayerState::OnEnable() {
  SaveLoadData::LoadEventManager.Add(this, [this](const SaveData& data) { Load(data); });
  MonsterMove::MonsterAppearEvent.Add(this, [this](MonsterMove* m) { MonsterAppearEvent(m); });
  MonsterMove::AttackStartEvent.Add(this, [this](MonsterDamage* m) { AttackStartEvent(m); });
  MonsterDamage::MonsterDieEvent.Add(this, [this](bool success, GameObject* obj) { MonsterDieEvent(success, obj); });
}

int PlayerState::ClampWarrior(int id) {
  if (id >= 0 && id < WARRIOR_COUNT) return id;
  Log::Warning("warrior " + std::to_string(id) + " does not exist; using warrior 0");
  return 0;
}

void PlayerState::SetOriId(int id) {
  _oriId = ClampWarrior(id);
  _warriorBuy[_oriId] = true;
}

Animator* PlayerState::Current() const { return _warriorAni; }

void PlayerState::Play(const std::string& sound) {
  if (_soundManager) _soundManager->PlaySound(sound);
}

GameObject* PlayerState::Spawn(const PrefabRef& prefab, Vec2 at, const std::string& aniName) {
  if (!prefab || !_gameManager) return nullptr;
  return _gameManager->StartObjPool(prefab, at.x, at.y, nullptr, aniName);
}

void PlayerState::AttackSpeedCalculate() {
  // The percentages are summed and turned into a factor: rates of 20 and 10 plus a rage of 100
  // give 130 * 0.01 + 1 = 2.3.
  _attackSpeedTotal = (_attackSpeedRate[0] + _attackSpeedRate[1] + static_cast<float>(_starterSpeed) +
                       static_cast<float>(_masterSpeed) + static_cast<float>(_rewardSpeed) +
                       static_cast<float>(_crazyModeSpeed)) *
                          0.01f +
                      1.0f;
  // The factor is split into strikes per swing and a clip speed, so a faster attack can mean more
  // strikes and not just a faster clip.
  const combat::AttackFigures figures = combat::AttackSpeedFigures(_attackSpeedTotal);
  _attackCountNum = figures.strikes;
  _attackSpeed = figures.animatorSpeed;
  // Applied only in a fight; the walk has its own animator speed, which this would overwrite.
  if (_attacking && Current()) Current()->SetSpeed(_attackSpeed);
}

void PlayerState::MoveSpeedCalculate() {
  // Unlike the attack total, this one stays a percentage; the receivers of MoveEvent turn it into
  // a factor themselves.
  _moveSpeedTotal = _moveSpeedRate[0] + _moveSpeedRate[1] + static_cast<float>(_starterSpeed) +
                    static_cast<float>(_masterSpeed) + static_cast<float>(_rewardSpeed) +
                    static_cast<float>(_crazyModeSpeed);
  if (_generator) _generator->RegenDelayCalculate();
  // In a fight the new total is just stored. The next Move passes it on.
  if (_attacking) return;
  if (!_monsterDamage) {
    Move(_moveSpeedTotal);
    return;
  }
  MoveEvent.Raise(_moveSpeedTotal);
  if (Current()) Current()->SetSpeed(combat::MoveAnimatorSpeed(_moveSpeedTotal));
}

// The argument is ignored: the stored total is what counts, so callers must have it up to date.
void PlayerState::Move(float) {
  _attacking = false;
  MoveEvent.Raise(_moveSpeedTotal);
  SetMove();
}

void PlayerState::SetMove() {
  Animator* ani = Current();
  if (!ani) return;
  // A swing that was asked for and not started must not start once the warrior walks again.
  ani->ResetTrigger("Attack");
  ani->ResetTrigger("DoubleAttack");
  ani->SetBool("Move", true);
  ani->SetSpeed(combat::MoveAnimatorSpeed(_moveSpeedTotal));
}

void PlayerState::SetAttack() {
  Animator* ani = Current();
  if (!ani) return;
  ani->SetBool("Move", false);
  ani->SetTrigger("Attack");
  ani->SetSpeed(_attackSpeed);
}

void PlayerState::MonsterAppearEvent(MonsterMove* monsterMove) {
  if (!monsterMove) return;
  monsterMove->StartMoveCoroutine(_moveSpeedTotal);
  // Remembered so that the critical lightning can hit the monster before it arrives.
  _appearMonsterDamage = monsterMove->_monsterDamage;
}

void PlayerState::AttackStartEvent(MonsterDamage* monsterDamage) {
  // Target and flag are set before the event, so its handlers already see the fight under way.
  _monsterDamage = monsterDamage;
  _appearMonsterDamage = nullptr;
  _attacking = true;
  AttackEvent.Raise();
  SetAttack();
}

void PlayerState::Attack() {
  if (!gameObject().ActiveInHierarchy()) return;
  StartRoutine(AttackRoutine());
}

Routine PlayerState::AttackRoutine() {
  for (int strike = 0; strike < _attackCountNum; ++strike) {
    // The first strike lands at once and the others follow at intervals: three strikes fall at 0,
    // 0.1 and 0.2 s with the default time.
    if (strike > 0) co_await Wait(attackCoroutineTime);
    StartAttack();
  }
}

void PlayerState::StartAttack() {
  // An earlier strike of the same swing may have killed the monster, which clears the target; the
  // strikes left over then do nothing until there is a new one.
  if (!_monsterDamage) return;
  Random& random = GetEngine().Rand();
  double damage = 0.0;
  // The rates count in thousandths: the default 50 + 0 is about a 5 percent chance.
  if (random.Range(0, 1000) < _criticalRate[0] + _criticalRate[1]) {
    Play("criHit");
    damage = _criTotalDamage;
    // Stays set until Damaged clears it through the player pointer passed below. Without that
    // reset the next ordinary strike would also be shown as critical.
    _cri = true;
  } else {
    Play("beHit");
    damage = _totalDamage;
  }
  // A rage rate of 50 multiplies the strike by 1.5. The lightning figures do not pass through
  // here.
  if (_crazyMode) damage *= _crazyModeDmgRate * 0.01 + 1.0;
  _monsterDamage->Damaged(_cri, damage, 1, this);
}

void PlayerState::AttackEffect() {
  if (_monsterDamage) Spawn(_hitPrefab, _hitPrefabPos, "");
}

void PlayerState::LightningAttackAnimationEvent() {
  // Out of 500, so the default rate of 50 is about a 10 percent chance.
  if (GetEngine().Rand().Range(0, 500) < _lightningRate) LightningStart();
}

void PlayerState::LightningStart() {
  Play("lightning");
  if (_lightningPrefab) Spawn(_lightningPrefab, _lightningPrefab->position, "");
  // Kind 0 marks lightning, and the null player leaves the critical flag of the swing alone.
  if (_monsterDamage) _monsterDamage->Damaged(false, _lightningDmg, 0, nullptr);
}

// Keeps the fight going: each finished swing sets the trigger of the next one, until SetMove
// clears the triggers.
void PlayerState::AttackEndEvent() {
  Animator* ani = Current();
  if (!ani) return;
  if (GetEngine().Rand().Range(0, 100) < _doubleAttackRate) {
    ani->SetTrigger("DoubleAttack");
  } else {
    ani->SetTrigger("Attack");
  }
}

void PlayerState::MonsterDieEvent(bool dieSuccess, GameObject* obj) {
  if (dieSuccess) {
    if (_skullPrefab) Spawn(_skullPrefab, _skullPrefab->position, "Skull");
    bool boss = false;
    // A special run brings the next monster without touching the kill count or the stage.
    if (_generator && _generator->_special) {
      _generator->Regen();
    } else if (_generator) {
      const int kills = _generator->_curMonKillCount + 1;
      // The count may reach MONSTERS_PER_STAGE itself; the kill after that sets it back to 0.
      _generator->SetKills(kills > MONSTERS_PER_STAGE ? 0 : kills);
      if (obj && obj->CompareTag("Boss")) {
        // A killed boss completes the stage, and no Regen is requested from this branch.
        if (_stageManager) _stageManager->StageSuccess();
        boss = true;
      } else {
        _generator->Regen();
      }
    }
    if (_gameManager) _gameManager->MonsterDieEvent(boss);
  }
  // Reached after a withdrawal too, which gets the reset but no skull, kill or reward.
  MonsterReset(obj);
}

void PlayerState::MonsterReset(GameObject* obj) {
  if (obj) {
    // Without a pool the monster is simply hidden. A null object skips both, yet the warrior is
    // still reset.
    if (MonObjectPool::current) {
      MonObjectPool::current->PoolObject(*obj);
    } else {
      obj->SetActive(false);
    }
  }
  // Both targets are dropped before Move, so no later strike reaches the pooled monster.
  _monsterDamage = nullptr;
  _appearMonsterDamage = nullptr;
  Move(_moveSpeedTotal);
  if (_dieSmokePrefab) Spawn(_dieSmokePrefab, _dieSmokePrefab->position, "Smoke");
  Play("dieBoom");
}

void PlayerState::CrazyMode(bool normal, Vec2 scale, bool change) {
  // A body swap with `change` true skips the explosion, the fire and the flag, since the mode
  // itself stays as it was.
  if (!change) {
    Spawn(_boomPrefab, _boomPrefabPos, "");
    SetActiveIf(_blackFire, !normal);
    _crazyMode = !normal;
  }
  SetActiveIf(_normalBody[_warriorId], normal);
  SetActiveIf(_crazyBody[_warriorId], !normal);
  if (_playerScale) _playerScale->SetLocalScale(scale);
}

void PlayerState::CrazyAttackStart(bool artifact) {
  if (auto* sdk = GetEngine().Service<IChannelSdk>()) sdk->LogEvent("violent", "");
  CrazyMode(false, crazySacle, false);
  Play("shouting" + std::to_string(_warriorId));
  _crazyModeSpeed = 100;
  // The rage bonus takes effect through these two calls; setting the field alone changes no speed.
  AttackSpeedCalculate();
  MoveSpeedCalculate();
  if (artifact) {
    if (_crazyModeTimer) {
      // Switching the timer object off and on starts it afresh when a free rage is renewed.
      if (_crazyModeTimer->ActiveSelf()) _crazyModeTimer->SetActive(false);
      _crazyModeTimer->SetActive(true);
    }
    // A free rage starts no countdown here; it ends when CrazyAttackEnd is called.
    return;
  }
  // The rage skill: its cooldown starts, and one run at a time counts the rage down.
  if (auto* cooldown = _skillOnOff[0] ? _skillOnOff[0]->GetComponent<SkillOnOff>() : nullptr) cooldown->AutoClick();
  // An older countdown must stop, or it would end the renewed rage too early.
  if (rageRun_) StopRoutine(rageRun_);
  rageSkillRunning_ = true;
  rageRun_ = StartRoutine(CrazyEndRoutine(false));
}

void PlayerState::CrazyAttackEnd() {
  if (_crazyModeTimer) _crazyModeTimer->SetActive(false);
  StartRoutine(CrazyEndRoutine(true));
}

Routine PlayerState::CrazyEndRoutine(bool artifact) {
  GameObject* skill = _skillOnOff[0];
  if (artifact) {
    // A free rage ends at once, unless the rage skill's own run is under way: that run ends the rage when
    // it is over.
    if (rageSkillRunning_) co_return;
    EndRage();
    co_return;
  }
  // With the default of 15 the text shows 15 down to 1, one second each, and the rage ends after
  // 15 waits.
  float t = _crazyModeTime;
  for (;;) {
    // The text sits on the second child of the button's first child; with fewer children the
    // countdown runs without a display.
    if (skill && skill->ChildCount() > 0 && skill->Child(0).ChildCount() > 1) {
      if (auto* text = skill->Child(0).Child(1).GetComponent<Text>()) {
        const int whole = static_cast<int>(t);
        text->SetText(MinutesSecondsText(whole));
      }
    }
    t -= 1.0f;
    co_await Wait(1.0f);
    if (t < 1.0f) {
      // The button stays and shows its cooldown; the run's count is cleared.
      if (skill && skill->ChildCount() > 0 && skill->Child(0).ChildCount() > 1) {
        if (auto* text = skill->Child(0).Child(1).GetComponent<Text>()) text->SetText("");
      }
      // Cleared before the rage ends, so a later free rage is not taken for one covered by this
      // run, and a later start has no finished routine to stop.
      rageSkillRunning_ = false;
      rageRun_ = RoutineId{};
      EndRage();
      co_return;
    }
  }
}

void PlayerState::EndRage() {
  CrazyMode(true, crazyEndSacle, false);
  Play("boom");
  // The bonus goes to 0 before both totals are recomputed; otherwise they would keep the rage
  // speed.
  _crazyModeSpeed = 0;
  AttackSpeedCalculate();
  MoveSpeedCalculate();
}

void PlayerState::LightningCriStart() {
  // The button stays where it is and shows its cooldown.
  if (auto* cooldown = _skillOnOff[1] ? _skillOnOff[1]->GetComponent<SkillOnOff>() : nullptr) cooldown->AutoClick();
  Play("lightning");
  if (_criLightningPrefab) Spawn(_criLightningPrefab, _criLightningPrefab->position, "");
  // The fought monster comes first, then the approaching one. With neither, the effect and the
  // cooldown still happen.
  MonsterDamage* target = _monsterDamage ? _monsterDamage : _appearMonsterDamage;
  if (target) target->Damaged(false, _criLightningDmg, 0, nullptr);
}

void PlayerState::LightningCriEnd() {}

void PlayerState::OpenCharacterPannel() {
  for (GameObject* box : _warriorBox) SetActiveIf(box, false);
  SetActiveIf(_warriorBox[ClampWarrior(_warriorId)], true);
  // The panel opens on the warrior in use, whatever was browsed before.
  _selectWarrior = _warriorId;
  CheckPriceBox();
}

void PlayerState::SelectArrowBtn(bool left) {
  // Wraps around at both ends. Adding WARRIOR_COUNT - 1 avoids a negative remainder: left from 0
  // is 7 % 8 = 7, and right from 7 is 8 % 8 = 0.
  const int next = left ? (_selectWarrior + WARRIOR_COUNT - 1) % WARRIOR_COUNT : (_selectWarrior + 1) % WARRIOR_COUNT;
  SetActiveIf(_warriorBox[ClampWarrior(_selectWarrior)], false);
  SetActiveIf(_warriorBox[next], true);
  _selectWarrior = next;
  CheckPriceBox();
}

void PlayerState::SelectWarriorBtn() {
  if (_selectWarrior == _warriorId) {
    if (_popUpManager) _popUpManager->CautionPopUp(CAUTION_WARRIOR_IN_USE);
    return;
  }
  const int next = ClampWarrior(_selectWarrior);
  Play("boom");
  Spawn(_boomPrefab, _boomPrefabPos, "");
  Animator* old = _warriorAni;
  // The animator is exchanged before SetAttack or SetMove below, because both act on the current
  // one and must reach the new body.
  _warriorAni = _playerAnimator[next];
  if (_warriorAni) _warriorAni->gameObject().SetActive(true);
  if (old && old != _warriorAni) old->gameObject().SetActive(false);
  _warriorId = next;
  if (_attacking) {
    SetAttack();
  } else {
    SetMove();
  }
  // Runs after _warriorId has changed, so the look in force, normal or rage, is applied to the new
  // warrior's bodies.
  CrazyMode(!_crazyMode, _crazyMode ? crazySacle : crazyEndSacle, true);
  for (int kind = 0; kind < 3; ++kind) {
    EquipWeapon* equip = _equipWeapon[kind];
    // Kinds with no tier made yet are skipped, and so are those without a sprite for this warrior;
    // the others show their highest made tier on the new body.
    if (!equip || equip->_maxMakeTearLevel < 1) continue;
    if (_warriorId >= static_cast<int>(equip->_objectSprite.size()) || !equip->_objectSprite[_warriorId]) continue;
    const PrefabRef best = equip->TierPrefab(equip->_maxMakeTearLevel);
    // A piece's picture is named after its template.
    if (best) equip->_objectSprite[_warriorId]->SetSprite(EquipWeapon::WornSprite(best->name));
  }
  // Stores the choice under its own key. The result is dropped, so a failed write leaves the
  // switch in force for this session.
  if (auto* store = GetEngine().Service<SaveFileStore>()) (void)store->Write(_saveFileName + "ID", _warriorId);
}

void PlayerState::CheckPriceBox() {
  // All boxes are hidden first, so one remains: box 0 for an owned warrior, box 2 for number 7,
  // box 1 for the others.
  for (GameObject* box : _priceBox) SetActiveIf(box, false);
  if (_starBuffBox && _gameManager && _gameManager->_warriorPack) _starBuffBox->SetActive(true);
  const int selected = ClampWarrior(_selectWarrior);
  if (_warriorBuy[selected]) {
    SetActiveIf(_priceBox[0], true);
  } else if (selected != 7) {
    SetActiveIf(_priceBox[1], true);
  } else {
    SetActiveIf(_priceBox[2], true);
    // Undoes the star box shown above for an owner of the warrior pack, as it does not go with
    // this price box.
    SetActiveIf(_starBuffBox, false);
  }
}

void PlayerState::SetDefaultWarrior(bool buy, bool first) {
  // With `buy` false just the starting warrior becomes owned, and its single upgrade box is hidden
  // rather than the whole group.
  if (!buy) {
    _oriId = ClampWarrior(_oriId);
    _warriorBuy[_oriId] = true;
    SetActiveIf(_warriorUpgradeBox[_oriId], false);
    return;
  }
  _warriorBuy[0] = true;
  _warriorBuy[1] = true;
  SetActiveIf(_warriorUpgradeBoxTotal, false);
  CheckPriceBox();
  // The panel's lower edge is moved for a purchase, but not when `first` is true.
  if (!first && _rect) _rect->SetOffsetMin({0.0f, -1200.0f});
}

void PlayerState::Load(const SaveData&) {
  _warriorId = ClampWarrior(_warriorId);
  for (int i = 0; i < WARRIOR_COUNT; ++i) {
    if (_playerAnimator[i]) _playerAnimator[i]->gameObject().SetActive(i == _warriorId);
  }
  _warriorAni = _playerAnimator[_warriorId];
  // Cleared before the speeds are computed, so outside a fight MoveSpeedCalculate takes the path
  // through Move and starts the walk on the animator just chosen.
  _monsterDamage = nullptr;
  AttackSpeedCalculate();
  MoveSpeedCalculate();
}

}  // namespace anvil
