#pragma once
#include <array>
#include <string>

#include "combat/CombatLimits.h"
#include "board/EquipKind.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Prefab.h"
#include "platform/SaveFileStore.h"

namespace anvil {

class Animator;
class EquipWeapon;
class GameManager;
class GameObject;
class Generator;
class MonsterDamage;
class MonsterMove;
class PopUpManager;
class RectTransform;
class ShopManager;
class SoundManager;
class StageManager;

// The warrior on the battle strip: its fighting figures (speeds, rates, damage totals), the attack cycle
// driven by its attack clip, lightning strikes, the rage mode, the reaction to a monster's appearance,
// arrival and death, and the warrior selection panel with the ownership of the eight warriors.
class PlayerState : public Component {
 public:
  PlayerState() { SetPhases(0); }

  // The warrior starts fighting a monster (background strip, pets).
  static inline Event<> AttackEvent;
  // The warrior moves, or its move bonus changed while it moves (approaching monster, background, pets).
  static inline Event<float> MoveEvent;

  // A monster was spawned: starts its approach at the current move bonus.
  void MonsterAppearEvent(MonsterMove* monsterMove);
  // A monster reached the warrior: the fight starts.
  void AttackStartEvent(MonsterDamage* monsterDamage);
  // A monster died (`dieSuccess`) or was withdrawn: rewards, kill count, the next monster, reset.
  void MonsterDieEvent(bool dieSuccess, GameObject* obj);
  // Returns a monster to its pool with smoke and sound and lets the warrior move again.
  void MonsterReset(GameObject* obj);
  // Recomputes the attack-speed total, strikes per swing and the attack animator speed.
  void AttackSpeedCalculate();
  // Recomputes the move bonus and passes it on.
  void MoveSpeedCalculate();
  // The warrior moves: raises MoveEvent and plays the walk.
  void Move(float speed);

  // Animation events of the attack clip: one swing, the hit effect, a lightning chance, the next swing.
  void Attack();
  void AttackEffect();
  void LightningAttackAnimationEvent();
  void AttackEndEvent();
  // One strike of a swing on the fought monster.
  void StartAttack();
  // A lightning strike on the fought monster.
  void LightningStart();

  // Starts the rage: free (`artifact`, 15 s on the rage timer) or from the rage skill.
  void CrazyAttackStart(bool artifact);
  // The rage timer ran out: ends a free rage.
  void CrazyAttackEnd();
  // Switches the look between normal (`normal` true) and rage; `change` carries it to a new body silently.
  void CrazyMode(bool normal, Vec2 scale, bool change);
  // The critical-lightning skill: one big strike on the fought or approaching monster.
  void LightningCriStart();
  // The end of that strike's effect (the button keeps showing its cooldown).
  void LightningCriEnd();

  // Warrior selection panel buttons.
  void OpenCharacterPannel();
  void SelectArrowBtn(bool left);
  void SelectWarriorBtn();
  // Shows the price box that fits the warrior on the selection panel.
  void CheckPriceBox();
  // Marks the default warriors owned: the one chosen at first start (`buy` false) or both (`buy` true).
  void SetDefaultWarrior(bool buy, bool first);
  // Sets the warrior chosen at first start and marks it owned.
  void SetOriId(int id);
  // A warrior number forced into 0..7 (logged when it was outside).
  static int ClampWarrior(int id);

  // The save hub's manager load: shows the warrior in use and computes the speeds.
  void Load(const SaveData& data);

  // Peers.
  GameObject* _crazyModeTimer = nullptr;
  PopUpManager* _popUpManager = nullptr;
  ShopManager* _shopManager = nullptr;
  StageManager* _stageManager = nullptr;
  Generator* _generator = nullptr;
  SoundManager* _soundManager = nullptr;
  GameManager* _gameManager = nullptr;
  MonsterDamage* _monsterDamage = nullptr;
  MonsterDamage* _appearMonsterDamage = nullptr;
  std::array<EquipWeapon*, KIND_COUNT> _equipWeapon{};
  // The objects carrying skill button 0 (rage) and 1 (critical lightning).
  std::array<GameObject*, 2> _skillOnOff{};
  std::array<Animator*, WARRIOR_COUNT> _playerAnimator{};

  // Ownership of the warriors: the one worn, those bought, how many extra ones, the first one.
  void SetWarriorId(int warrior) { _warriorId = warrior; }
  void OwnWarrior(size_t warrior) { _warriorBuy.at(warrior) = true; }
  void SetWarriorBuyCount(int count) { _warriorBuyCount = count; }
  void SetOriginalWarrior(int warrior) { _oriId = warrior; }
  // The speed bonuses of the boosts in percent: the advert boost, the starter pack, the master pack's
  // share (moved by `percent`).
  void SetRewardSpeed(int percent) { _rewardSpeed = percent; }
  void SetStarterSpeed(int percent) { _starterSpeed = percent; }
  void AddMasterSpeed(int percent) { _masterSpeed += percent; }
  // The figures that the upgrade rows (source 0) and the artifacts (source 1) give the warrior.
  void SetMoveSpeedRate(size_t source, float percent) { _moveSpeedRate.at(source) = percent; }
  void SetAttackSpeedRate(size_t source, float percent) { _attackSpeedRate.at(source) = percent; }
  void SetCriticalRate(size_t source, int percent) { _criticalRate.at(source) = percent; }
  void SetCriticalDamage(int percent) { _criticalDamage = percent; }
  void SetDoubleAttackRate(int percent) { _doubleAttackRate = percent; }
  void SetLightningRate(int percent) { _lightningRate = percent; }
  void SetCrazyModeTime(float seconds) { _crazyModeTime = seconds; }
  void SetCrazyModeDmgRate(int percent) { _crazyModeDmgRate = percent; }

  // Speed bonuses in percent.
  int _rewardSpeed = 0;
  int _starterSpeed = 0;
  int _masterSpeed = 0;
  int _crazyModeSpeed = 0;
  float _moveSpeedTotal = 0.0f;
  std::array<float, 2> _moveSpeedRate{};
  float _attackSpeed = 0.6f;
  std::array<float, 2> _attackSpeedRate{};
  int _doubleAttackRate = 0;
  float _crazyModeTime = 15.0f;
  int _crazyModeDmgRate = 0;

  // Fighting figures.
  double _hp = 0.0;
  double _totalDamage = 0.0;
  double _criTotalDamage = 0.0;
  int _criticalDamage = 50;
  std::array<int, 2> _criticalRate{50, 0};
  int _lightningRate = 50;
  double _lightningDmg = 0.0;
  double _criLightningDmg = 0.0;

  // Effects (templates of the general pool) and where they appear.
  Vec2 _boomPrefabPos{-0.6f, 3.5f};
  Vec2 _hitPrefabPos{1.0f, 4.0f};
  PrefabRef _boomPrefab, _hitPrefab, _skullPrefab, _dieSmokePrefab, _lightningPrefab, _criLightningPrefab;

  // The warriors.
  int _warriorId = 0;
  std::array<GameObject*, WARRIOR_COUNT> _normalBody{};
  std::array<GameObject*, WARRIOR_COUNT> _crazyBody{};
  GameObject* _playerScale = nullptr;
  GameObject* _blackFire = nullptr;
  Animator* _warriorAni = nullptr;
  bool _cri = false;
  bool _crazyMode = false;
  int _attackCountNum = 1;
  float _attackSpeedTotal = 1.0f;
  bool _attacking = false;

  // Selection panel and ownership.
  std::array<GameObject*, WARRIOR_COUNT> _warriorBox{};
  std::array<GameObject*, 3> _priceBox{};
  GameObject* _starBuffBox = nullptr;
  std::array<bool, WARRIOR_COUNT> _warriorBuy{};
  int _selectWarrior = 0;
  int _oriId = 0;
  int _warriorBuyCount = 0;

  Vec2 crazySacle{1.15f, 1.15f};
  Vec2 crazyEndSacle{1.0f, 1.0f};
  std::string _saveFileName = "Save.txt?tag=";

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  // The warrior's own parts and timing, which no other part reads or sets.
  RectTransform* _rect = nullptr;
  GameObject* _warriorUpgradeBoxTotal = nullptr;
  std::array<GameObject*, WARRIOR_COUNT> _warriorUpgradeBox{};
  float attackCoroutineTime = 0.1f;
  void SetMove();
  void SetAttack();
  Routine AttackRoutine();
  Routine CrazyEndRoutine(bool artifact);
  // The rage skill's run under way, if any.
  RoutineId rageRun_{};
  bool rageSkillRunning_ = false;
  void EndRage();
  void Play(const std::string& sound);
  GameObject* Spawn(const PrefabRef& prefab, Vec2 at, const std::string& aniName);
  Animator* Current() const;
};

}  // namespace anvil
