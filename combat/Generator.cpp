/*
 * Tracks the fight's position (chapter, stage, kills) and puts the matching monster on the strip.
 * Loading a save restores the position, recomputes the derived figures and starts a delayed spawn;
 * the kill count then decides between a normal monster and a boss, and a won boss advances the
 * stage. Hit points, coins and boss damage all come from the shared stage level, so the figures
 * must be recalculated after the position changes and before the next spawn. Cloud data passes
 * through the local save file rather than straight into these fields.
 */
#include "combat/Generator.h"

#include <algorithm>

#include "board/GameManager.h"
#include "board/ObjectPool.h"
#include "board/ParentComponent.h"
#include "combat/BossTimer.h"
#include "combat/CombatMath.h"
#include "combat/MonsterDamage.h"
#include "combat/PlayerState.h"
#include "combat/PlayerWpState.h"
#include "combat/StageManager.h"
#include "online/OrvikManager.h"
#include "persistence/SaveLoadData.h"
#include "platform/ChannelSdk.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ParseNumber.h"
#include "platform/UiText.h"
#include "ui/PopUpManager.h"

namespace anvil {
namespace {

}  // namespace

// References come from the hub on the parent object; a boss timer that is already set wins over
// the hub's. Without a parent or hub they keep their values, which is why later methods test them
// for null.
void Generator::OnCreate() {
  if (GameObject* parent = gameObject().Parent()) {
    if (auto* hub = parent->GetComponent<ParentComponent>()) {
      _gameManager = hub->_gameManager;
      _stageManager = hub->_stageManager;
      _popUpManager = hub->_popUpManager;
      _playerState = hub->_playerState;
      if (!_bossTimer) _bossTimer = hub->_bossTimer;
    }
  }
}

// The load handler ends by starting a spawn, so a loaded save also brings a monster onto the
// strip.
void Generator::OnEnable() {
  SaveLoadData::TimeSaveEvent.Add(this, [this] { Save(); });
  SaveLoadData::LoadEventManager.Add(this, [this](const SaveData& data) { Load(data); });
  OrvikManager::OrvikSaveEvent.Add(this, [this](const SaveData& data, CloudDictionary& dic) { OrvikSave(data, dic); });
  OrvikManager::OrvikLoadEvent.Add(this, [this](const CloudDictionary& dic) { OrvikLoad(dic); });
}

// Returns a chapter usable for one-based arrays (index chapter - 1) and logs when it had to change
// it: 0 becomes 1, 12 becomes 8. The caller's own variable is not corrected unless it stores the
// result.
int Generator::ClampChapter(int chapter, const char* where) {
  if (chapter >= 1 && chapter <= CHAPTER_COUNT) return chapter;
  const int clamped = std::clamp(chapter, 1, CHAPTER_COUNT);
  Log::Warning(std::string(where) + ": chapter " + std::to_string(chapter) + " is outside 1.." +
               std::to_string(CHAPTER_COUNT) + "; using " +
               std::to_string(clamped));
  return clamped;
}

// Hit points go before coins because that step refreshes _stageLevel, which the coin formula
// reads. Call this after the position and best stages are updated, or the figures describe the old
// stage.
void Generator::CalculTotal() {
  StageBonusCalculate();
  MonsterHpCalculate();
  MonsterCoinCalculate();
}

// Best stages of 10 in chapter 1 and 5 in chapter 2 give 1 × 10 + 2 × 5 = 20 percent. The
// equipment totals are then refreshed so they take in the new bonus.
void Generator::StageBonusCalculate() {
  _stageBonus = combat::StageBonus(_chapterMaxStage);
  for (PlayerWpState* stats : _playerWpState) {
    if (stats) stats->TotalValue();
  }
}

// Chapter 1, stage 10 gives level 10 and 1.5 × 3000 = 4500 hit points; chapter 2, stage 10 is
// already level 120.
void Generator::MonsterHpCalculate() {
  _stageLevel = combat::StageLevel(_curChapter, _curStage);
  _monsterHp = combat::MonsterHp(_stageLevel);
}

double Generator::RootCalculate(int diviNum) const { return combat::RootCalculate(_stageLevel, diviNum); }

// Sums the timed reward and at most the first two coin rates. At level 1 in chapter 1 the base is
// 30 coins, so a summed bonus of 50 percent gives 45.
void Generator::MonsterCoinCalculate() {
  if (!_gameManager) return;
  int bonus = _gameManager->_rewardCoin;
  for (size_t i = 0; i < 2 && i < _gameManager->_getCoinRate.size(); ++i) bonus += _gameManager->_getCoinRate[i];
  _gameManager->SetTotalCoin(combat::KillCoin(_stageLevel, _curChapter, bonus));
}

// Reads _stageLevel as last set by MonsterHpCalculate, and the warrior's current hit points and
// speed bonuses, so it is run afresh for a boss spawn.
void Generator::BossAttackCalculate() {
  if (!_playerState) return;
  _bossDmg = combat::BossDamage(_stageLevel, _artifactBonus, _playerState->_starterSpeed, _playerState->_masterSpeed,
                                _playerState->_rewardSpeed, _playerState->_hp);
}

// A move bonus of 100 percent gives 0.8 s. A wait already under way keeps its old length; the new
// delay counts from the next spawn.
void Generator::RegenDelayCalculate() {
  if (_playerState) _regenDelayTime = combat::RegenDelay(_playerState->_moveSpeedTotal);
}

// Starts nothing while the object is hidden. Calls are not merged: two calls during one wait start
// two routines, each of which spawns.
void Generator::Regen() {
  if (!gameObject().ActiveInHierarchy()) return;
  StartRoutine(RegenRoutine());
}

Routine Generator::RegenRoutine() {
  co_await Wait(_regenDelayTime);
  // The leftover monster must leave before the new one is parented, otherwise two would share the
  // strip.
  CheckMonsterCount();
  // In special mode only normal monsters appear, and neither the kill count nor the stage text is
  // consulted.
  if (_special) {
    ChapterCheck(0);
    co_return;
  }
  // n is the number of the monster about to appear: 9 kills give n = 10, the boss, while a count
  // of 10 gives 11 and wraps to 1, the first monster again.
  int n = _curMonKillCount + 1;
  if (n == MONSTERS_PER_STAGE + 1) n = 1;
  if (_curStage == 0) _curStage = 1;
  ShowStageText(n);
  if (n >= MONSTERS_PER_STAGE && n % MONSTERS_PER_STAGE == 0) {
    if (_popUpManager) _popUpManager->CautionPopUp(CAUTION_BOSS_STAGE);
    // Stages 100, 200 and so on end with the chapter's great boss instead of a random chapter
    // boss.
    if (_curStage % 100 == 0) {
      const int chapter = ClampChapter(_curChapter, "great boss");
      CreateMonster({_maxBoss[chapter - 1]}, true, true);
    } else {
      ChapterCheck(1);
    }
  } else {
    ChapterCheck(0);
  }
}

// Special mode leaves the text alone because the dungeon clock writes its countdown there.
void Generator::ShowStageText(int n) {
  if (_stageManager && _stageManager->_stageText && !_special) {
    _stageManager->_stageText->SetText(std::to_string(_curStage) + "-" + std::to_string(n));
  }
}

// Tests the child's own active flag, so a monster is still found while a parent of the strip is
// hidden. Null means no active monster.
GameObject* Generator::CurrentMonster() const {
  if (!_genPoint) return nullptr;
  for (size_t i = 0; i < _genPoint->ChildCount(); ++i) {
    if (_genPoint->Child(i).ActiveSelf()) return &_genPoint->Child(i);
  }
  return nullptr;
}

// Withdraws only the first child, active or not. The warrior's reset is preferred when there is a
// warrior; the pool is used directly otherwise.
void Generator::CheckMonsterCount() {
  if (!_genPoint || _genPoint->ChildCount() == 0) return;
  GameObject& first = _genPoint->Child(0);
  Log::Info("withdrew the monster still on the strip");
  if (_playerState) {
    _playerState->MonsterReset(&first);
  } else if (MonObjectPool::current) {
    MonObjectPool::current->PoolObject(first);
  }
}

// num selects the template list: 2 the great boss, 1 a random chapter boss, anything else a normal
// monster. Unlike the stage advance, a chapter out of range spawns nothing rather than being
// clamped.
void Generator::ChapterCheck(int num) {
  if (_curChapter < 1 || _curChapter > CHAPTER_COUNT) {
    Log::Warning("chapter " + std::to_string(_curChapter) + " is outside 1.." + std::to_string(CHAPTER_COUNT) +
                 "; no monster spawned");
    return;
  }
  const int c = _curChapter - 1;
  if (num == 2) {
    CreateMonster({_maxBoss[c]}, true, true);
  } else if (num == 1) {
    CreateMonster(_chapBoss[c], true, false);
  } else {
    CreateMonster(_chapMonster[c], false, false);
  }
}

void Generator::CreateMonster(const std::vector<PrefabRef>& objs, bool boss, bool maxBoss) {
  if (objs.empty() || !MonObjectPool::current || !_genPoint) {
    Log::Warning("no monster template or pool for chapter " + std::to_string(_curChapter));
    return;
  }
  // A great boss comes as a one-element list, so no random draw is needed.
  const int index = maxBoss ? 0 : GetEngine().Rand().Range(0, static_cast<int>(objs.size()));
  const PrefabRef& prefab = objs[static_cast<size_t>(index)];
  if (!prefab) return;
  GameObject* monster = MonObjectPool::current->GetObject(*prefab);
  if (!monster) return;
  // The position is local to the spawn point, so it is set after parenting.
  monster->SetParent(_genPoint);
  monster->SetLocalPosition({0.0f, 0.0f});
  auto* damage = monster->GetComponent<MonsterDamage>();
  // Hit points are in place before activation, since the warrior may strike in the same frame.
  if (damage) {
    damage->_maxHp = boss ? 5.0 * _monsterHp : _monsterHp;
    damage->_curHp = damage->_maxHp;
  }
  monster->SetActive(true);
  // A boss may set off the free rage, but only while skill button 0 is visible; a rate of 0 never
  // does.
  if (boss) {
    GameObject* skill = _playerState ? _playerState->_skillOnOff[0] : nullptr;
    if (GetEngine().Rand().Range(0, 100) < _crazyModeRate && skill && skill->ActiveInHierarchy()) {
      _playerState->CrazyAttackStart(true);
    }
    BossAttackCalculate();
    // The limit is the time the boss needs to kill the warrior: 1500 hit points against 116 damage
    // per second give about 12.9 s. BossTimer copies the limit when it is enabled, so a clock
    // already running keeps its former length.
    if (_bossTimer) {
      _bossTimer->_bossHp = 5.0 * _monsterHp;
      const double hp = _playerState ? _playerState->_hp : 0.0;
      _bossTimer->_limitTime = _bossDmg > 0.0 ? static_cast<float>(hp / _bossDmg) : 30.0f;
    }
  }
}

// The flag is cleared before advancing, so one win moves the stage once however often this is
// called.
void Generator::ApplyWin() {
  if (!_winPending) return;
  _winPending = false;
  RegenCalcul();
}

// Reports the best stages as if a pending win were already applied, without changing any state: a
// win waiting on stage 12 with best 12 is reported as 13.
std::vector<int> Generator::ChapterMaxStages() const {
  std::vector<int> best = _chapterMaxStage;
  if (_winPending && _curChapter >= 1 && _curChapter <= static_cast<int>(best.size())) {
    int& stage = best[static_cast<size_t>(_curChapter - 1)];
    stage = std::max(stage, _curStage + 1);
  }
  return best;
}

// Keeps the current count and the chapter's own entry equal; both are saved, under CurMon and CMC
// tags.
void Generator::SetKills(int kills) {
  _curMonKillCount = kills;
  const int chapter = _curChapter;
  if (chapter >= 1 && chapter <= static_cast<int>(_chapterMonCount.size())) {
    _chapterMonCount[static_cast<size_t>(chapter - 1)] = kills;
  }
}

// The best stage is raised before CalculTotal, because the equipment bonus is computed from it.
// Replaying a stage below the best leaves the best unchanged.
void Generator::RegenCalcul() {
  SetKills(0);
  ++_curStage;
  if (auto* sdk = GetEngine().Service<IChannelSdk>()) sdk->LogEvent("Checkpoint_" + std::to_string(_curStage), "");
  const int c = ClampChapter(_curChapter, "stage advance");
  if (_chapterMaxStage[c - 1] < _curStage) _chapterMaxStage[c - 1] = _curStage;
  CalculTotal();
}

// Jumps to a position, forcing each value into range. The chapter's best stage can only rise here,
// so moving back to an earlier stage loses no bonus.
void Generator::SetPosition(int chapter, int stage, int kills) {
  _curChapter = ClampChapter(chapter, "stage position");
  _curStage = std::max(1, stage);
  _curMonKillCount = std::clamp(kills, 0, MONSTERS_PER_STAGE);
  _chapterMaxStage[_curChapter - 1] = std::max(_chapterMaxStage[_curChapter - 1], _curStage);
  _chapterMonCount[_curChapter - 1] = _curMonKillCount;
  CalculTotal();
}

// A failed write is logged and not retried or reported to the caller; without a store the value is
// silently dropped.
void Generator::SaveTag(const std::string& tag, SaveValue value, WriteWhen when) {
  auto* store = GetEngine().Service<SaveFileStore>();
  if (!store) return;
  const IoStatus status = store->Write(_saveFileName + tag, std::move(value), when);
  if (!status.ok()) Log::Warning("saving tag " + tag + " failed: " + status.message);
}

void Generator::Save(WriteWhen when) {
  // A boss won just before the save counts: its stage is the one saved.
  ApplyWin();
  // Tag numbers are zero-based, so CMS0 belongs to chapter 1. A best stage of 0 is not written.
  for (size_t i = 0; i < _chapterMaxStage.size(); ++i) {
    if (_chapterMaxStage[i] > 0) SaveTag("CMS" + std::to_string(i), _chapterMaxStage[i], when);
  }
  for (size_t i = 0; i < _chapterMonCount.size(); ++i) {
    const std::string tag = "CMC" + std::to_string(i);
    if (_chapterMonCount[i] > 0) {
      SaveTag(tag, _chapterMonCount[i], when);
    } else if (auto* store = GetEngine().Service<SaveFileStore>()) {
      // A count back to 0 is not kept, so an older one must not stay behind and come back at the next start.
      (void)store->Delete(_saveFileName + tag, when);
    }
  }
  SaveTag("CurCp", _curChapter, when);
  SaveTag("CurSg", _curStage, when);
  SaveTag("CurMon", _curMonKillCount, when);
}

// A missing tag leaves its field as it is, and values out of range are clamped with a warning. The
// background and figures are brought up to date before the spawn is started.
void Generator::Load(const SaveData& saveData) {
  for (size_t i = 0; i < _chapterMaxStage.size(); ++i) {
    if (auto v = saveData.GetInt("CMS" + std::to_string(i))) {
      if (*v < 0) Log::Warning("tag CMS" + std::to_string(i) + " is negative; using 0");
      _chapterMaxStage[i] = std::max(0, *v);
    }
  }
  for (size_t i = 0; i < _chapterMonCount.size(); ++i) {
    if (auto v = saveData.GetInt("CMC" + std::to_string(i))) {
      if (*v < 0 || *v > MONSTERS_PER_STAGE) Log::Warning("tag CMC" + std::to_string(i) + " is outside 0..10; clamped");
      _chapterMonCount[i] = std::clamp(*v, 0, MONSTERS_PER_STAGE);
    }
  }
  if (auto v = saveData.GetInt("CurCp")) _curChapter = ClampChapter(*v, "tag CurCp");
  if (auto v = saveData.GetInt("CurSg")) {
    if (*v < 1) Log::Warning("tag CurSg " + std::to_string(*v) + " is below 1; using 1");
    _curStage = std::max(1, *v);
  }
  if (auto v = saveData.GetInt("CurMon")) {
    if (*v < 0 || *v > MONSTERS_PER_STAGE) Log::Warning("tag CurMon " + std::to_string(*v) + " is outside 0..10; clamped");
    _curMonKillCount = std::clamp(*v, 0, MONSTERS_PER_STAGE);
  }
  if (_stageManager) _stageManager->ChangeStageBackground();
  CalculTotal();
  Regen();
}

// The local save decides which keys are uploaded, but the values come from memory and may be newer
// than the file. A kill count whose tag was deleted at 0 is therefore left out.
void Generator::OrvikSave(const SaveData& saveData, CloudDictionary& dic) {
  for (size_t i = 0; i < _chapterMaxStage.size(); ++i) {
    const std::string key = "CMS" + std::to_string(i);
    if (saveData.Exists(key)) dic[key] = std::to_string(_chapterMaxStage[i]);
  }
  for (size_t i = 0; i < _chapterMonCount.size(); ++i) {
    const std::string key = "CMC" + std::to_string(i);
    if (saveData.Exists(key)) dic[key] = std::to_string(_chapterMonCount[i]);
  }
  if (saveData.Exists("CurCp")) dic["CurCp"] = std::to_string(_curChapter);
  if (saveData.Exists("CurSg")) dic["CurSg"] = std::to_string(_curStage);
  if (saveData.Exists("CurMon")) dic["CurMon"] = std::to_string(_curMonKillCount);
}

// Writes cloud values to the save file only; the running fields change when Load next reads them,
// and Load also does the range checks. A key the cloud lacks keeps its local value.
void Generator::OrvikLoad(const CloudDictionary& dic) {
  std::vector<std::string> keys = {"CurCp", "CurSg", "CurMon"};
  for (size_t i = 0; i < _chapterMaxStage.size(); ++i) keys.push_back("CMS" + std::to_string(i));
  for (size_t i = 0; i < _chapterMonCount.size(); ++i) keys.push_back("CMC" + std::to_string(i));
  for (const std::string& key : keys) {
    auto it = dic.find(key);
    if (it == dic.end()) continue;
    if (auto value = ParseNumber<int>(it->second)) {
      SaveTag(key, *value, WriteWhen::ThisFrame);
    } else {
      Log::Warning("cloud key " + key + " is not a whole number; kept the local value");
    }
  }
}

}  // namespace anvil
