#pragma once
#include <array>
#include <string>
#include <vector>

#include "combat/CombatLimits.h"
#include "persistence/CloudDictionary.h"
#include "platform/Component.h"
#include "platform/Prefab.h"
#include "platform/SaveFileStore.h"

namespace anvil {

class BossTimer;
class GameManager;
class GameObject;
class PlayerState;
class PlayerWpState;
class PopUpManager;
class StageManager;

// Decides which monster comes next, how strong it is and what it pays, and spawns it; keeps the player's
// position in the chapters (chapter, stage, kill count, best stage of every chapter) and the stage bonus
// that raises all equipment power.
class Generator : public Component {
 public:
  Generator() { SetPhases(0); }

  // Stage bonus, monster hit points and coins per kill.
  void CalculTotal();
  // The stage bonus; then every equipment stat component recomputes.
  void StageBonusCalculate();
  // Stage level and the hit points of a normal monster.
  void MonsterHpCalculate();
  // Coins of a normal kill, with the coin bonuses.
  void MonsterCoinCalculate();
  // Damage per second of the boss now spawned.
  void BossAttackCalculate();
  // 1.5 raised to the whole part of the stage level / diviNum.
  double RootCalculate(int diviNum) const;
  // Starts the spawn routine: the next monster after the spawn delay.
  void Regen();
  // Advances to the next stage after a won boss fight.
  void RegenCalcul();
  // A boss fight was won: the stage advance is due, applied once by ApplyWin.
  void StageWon() { _winPending = true; }
  // Applies a won fight's stage advance if one is due (the success clip's middle, a stage change, a save).
  void ApplyWin();
  // The best stage of each chapter, a won fight whose advance is still due counted: what the ranking
  // records at a boss kill.
  std::vector<int> ChapterMaxStages() const;
  // Sets the kills in the current stage, and the count kept for the current chapter with them.
  void SetKills(int kills);
  // The delay before the next monster, from the warrior's move bonus.
  void RegenDelayCalculate();
  // Withdraws a monster that still stands at the spawn point.
  void CheckMonsterCount();
  // Spawns from the current chapter: 0 a normal monster, 1 a stage boss, 2 the great boss.
  void ChapterCheck(int num);
  // Spawns one monster of `objs` (a boss when `boss`, the chapter's great boss when `maxBoss`).
  void CreateMonster(const std::vector<PrefabRef>& objs, bool boss, bool maxBoss);
  // Moves the player to chapter `chapter`, stage `stage` (both clamped) with `kills` killed; recomputes.
  void SetPosition(int chapter, int stage, int kills);
  // The monster on the strip, or nullptr.
  GameObject* CurrentMonster() const;

  // Save hub and cloud handlers. The boss kill saves the stage progress WithNextRewrite: a stage is cleared
  // often, and a crash may cost at most the stages cleared since the last periodic save.
  void Save(WriteWhen when = WriteWhen::ThisFrame);
  void Load(const SaveData& saveData);
  void OrvikSave(const SaveData& saveData, CloudDictionary& dic);
  void OrvikLoad(const CloudDictionary& dic);

  GameManager* _gameManager = nullptr;
  StageManager* _stageManager = nullptr;
  PopUpManager* _popUpManager = nullptr;
  PlayerState* _playerState = nullptr;
  BossTimer* _bossTimer = nullptr;
  std::vector<PlayerWpState*> _playerWpState;
  // The dungeon is running (it halves the forge time).
  bool _special = false;
  GameObject* _genPoint = nullptr;
  // Normal monsters and stage bosses of chapters 1..8 (index chapter − 1), and each chapter's great boss.
  std::array<std::vector<PrefabRef>, CHAPTER_COUNT> _chapMonster{};
  std::array<std::vector<PrefabRef>, CHAPTER_COUNT> _chapBoss{};
  std::array<PrefabRef, CHAPTER_COUNT> _maxBoss{};
  double _stageBonus = 0.0;
  double _monsterHp = 0.0;
  double _bossDmg = 0.0;
  float _regenDelayTime = 1.6f;
  std::vector<int> _chapterMaxStage = std::vector<int>(CHAPTER_COUNT, 0);
  std::vector<int> _chapterMonCount = std::vector<int>(CHAPTER_COUNT, 0);
  int _stageLevel = 1;
  int _curChapter = 1;
  int _curStage = 1;
  int _curMonKillCount = 0;
  bool _winPending = false;
  // What the artifacts give the fights: the boss time bonus and the rage rate.
  void SetArtifactBonus(float seconds) { _artifactBonus = seconds; }
  void SetCrazyModeRate(int percent) { _crazyModeRate = percent; }
  float _artifactBonus = 0.0f;
  int _crazyModeRate = 0;
  std::string _saveFileName = "Save.txt?tag=";

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  Routine RegenRoutine();
  void SaveTag(const std::string& tag, SaveValue value, WriteWhen when);
  void ShowStageText(int n);
  static int ClampChapter(int chapter, const char* where);
};

}  // namespace anvil
