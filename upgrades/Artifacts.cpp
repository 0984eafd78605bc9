/*
 * Keeps the level of each artifact and turns it into a bonus on the player, the forge, the
 * generator or a stat component. Every level change follows one path: set `_curLevel`, refresh the
 * texts, then call the virtual `Upgrade`, where each subclass hands its figure to its target. A
 * raise or a set level is then saved; a load is not. `Upgrade` gets `load` as true while
 * restoring, and the subclasses whose target needs a recalculation skip it then. Cloud data goes
 * only to the local save and reaches memory through a later load.
 */
#include "upgrades/Artifacts.h"


#include "board/EquipStar.h"
#include "board/GameManager.h"
#include "board/ParentComponent.h"
#include "combat/Generator.h"
#include "combat/PlayerState.h"
#include "combat/PlayerWpState.h"
#include "online/OrvikManager.h"
#include "persistence/SaveLoadData.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ParseNumber.h"
#include "platform/UiText.h"
#include "upgrades/UpgradeText.h"

namespace anvil {
namespace {

// Percent of extra rage damage per level of the rage damage artifact.
constexpr int kRageDamageStep = 10;
// Percent of board bonus per level of the stat artifacts.
constexpr int kBoardBonusStep = 10;
// The save number whose board artifact does not make its component follow the board.
constexpr int kUnmarkedBoardArtifact = 3;

GameObject& SceneRoot(GameObject& object) {
  GameObject* at = &object;
  while (at->Parent()) at = at->Parent();
  return *at;
}

}  // namespace

void Artifact_03::OnCreate() {
  if (auto* hub = SceneRoot(gameObject()).GetComponent<ParentComponent>()) {
    if (!_generator) _generator = hub->_generator;
    if (!_playerState) _playerState = hub->_playerState;
    if (!_gameManager) _gameManager = hub->_gameManager;
  }
}

void Artifact_03::OnEnable() {
  SaveLoadData::LoadEventArtifact.Add(this, [this](const SaveData& data) { LoadArtifact(data); });
  OrvikManager::OrvikSaveEvent.Add(this, [this](const SaveData& data, CloudDictionary& dic) { OrvikSave(data, dic); });
  OrvikManager::OrvikLoadEvent.Add(this, [this](const CloudDictionary& dic) { OrvikLoad(dic); });
}

// Without a save store nothing is written and nothing is logged. A failed write is logged, and the
// level in memory stands.
void Artifact_03::SaveTag(const std::string& tag, SaveValue value) {
  auto* store = GetEngine().Service<SaveFileStore>();
  if (!store) return;
  if (const IoStatus status = store->Write(_savefileName + tag, std::move(value)); !status.ok()) {
    Log::Warning("saving tag " + tag + " failed: " + status.message);
  }
}

// The level is widened before the multiplication, so a large figure does not overflow int.
std::string Artifact_03::FigureText(int level) const {
  return std::to_string(static_cast<long long>(level) * _calculNum);
}

// With `_calculNum` 10 at level 3 the texts read 30 and 40, each followed by `_unit`. At the
// maximum the next-figure text takes over the current figure and the other is hidden; it is
// enabled again below because a load or `SetLevel` can bring the level back down.
void Artifact_03::CheckMaxLevel() {
  if (AtMax()) {
    if (_curLevelText) _curLevelText->SetText("Max");
    if (_nextInfoText) _nextInfoText->SetText(FigureText(_curLevel) + _unit);
    if (_curInfoText) _curInfoText->SetEnabled(false);
    return;
  }
  if (_curLevelText) _curLevelText->SetText(std::to_string(_curLevel));
  if (_curInfoText) {
    _curInfoText->SetEnabled(true);
    _curInfoText->SetText(FigureText(_curLevel) + _unit);
  }
  if (_nextInfoText) _nextInfoText->SetText(FigureText(_curLevel + 1) + _unit);
}

void Artifact_03::UpgradePublic() {
  if (AtMax()) {
    SetActiveIf(_cheatBtn, false);
    return;
  }
  _curLevel += 1;
  CheckMaxLevel();
  Upgrade(false);
  Save();
}

// The whole bonus is worked out from the level, not added to the last one: level 4 gives 40.
// Running it twice for one level therefore passes the same value.
void Artifact_03::Upgrade(bool) {
  if (_playerState) _playerState->SetCrazyModeDmgRate(kRageDamageStep * _curLevel);
}

void Artifact_03::Save() { SaveTag(SaveKey(), _curLevel); }

// With `_maxLevel` 50, a level of 60 becomes 50 and -2 becomes 0. `from` only names the source in
// the warning.
int Artifact_03::ClampLevel(int level, const char* from) const {
  if (level >= 0 && level <= _maxLevel) return level;
  const int clamped = level < 0 ? 0 : _maxLevel;
  Log::Warning("level " + std::to_string(level) + " of artifact " + SaveKey() + " from " + from + " is outside 0.." +
               std::to_string(_maxLevel) + "; " + std::to_string(clamped) + " is used");
  return clamped;
}

// A save without this key leaves level, texts and bonus as they are. A clamped level is not
// written back here, so the save keeps the old number until the next `Save`.
void Artifact_03::LoadArtifact(const SaveData& saveData) {
  const auto level = saveData.GetInt(SaveKey());
  if (!level) return;
  _curLevel = ClampLevel(*level, "the save");
  CheckMaxLevel();
  Upgrade(true);
}

void Artifact_03::SetLevel(int level) {
  _curLevel = ClampLevel(level, "a driver");
  CheckMaxLevel();
  Upgrade(false);
  Save();
}

// The save only decides whether the key is sent; the number sent is the level in memory.
void Artifact_03::OrvikSave(const SaveData& saveData, CloudDictionary& dic) {
  if (saveData.Exists(SaveKey())) dic[SaveKey()] = std::to_string(_curLevel);
}

void Artifact_03::OrvikLoad(const CloudDictionary& dic) {
  const auto it = dic.find(SaveKey());
  if (it == dic.end()) return;
  const std::optional<int> value = ParseNumber<int>(it->second);
  if (!value) {
    Log::Warning("cloud key " + SaveKey() + " is not a whole number; the local value is kept");
    return;
  }
  // Clamped before it is stored, though `_curLevel`, the texts and the bonus stay as they were
  // until `LoadArtifact` runs.
  SaveTag(SaveKey(), ClampLevel(*value, "the cloud"));
}

// Start 0 and step 0.5 at level 3 make 1.5, shown with one decimal unless a subclass asks for
// more.
std::string Artifact_00::FigureText(int level) const { return DecimalText(Figure(level), Decimals()); }

void Artifact_00::Upgrade(bool) {
  if (_generator) _generator->SetCrazyModeRate(_curLevel);
}

void Artifact_01::Upgrade(bool load) {
  if (!_playerWpState) return;
  _playerWpState->SetArtifactBonus(1, static_cast<double>(_calculNumFloat) * _curLevel);
  if (!load) _playerWpState->TotalValue();
}

// Level 5 gives 20 seconds.
void Artifact_02::Upgrade(bool) {
  if (_playerState) _playerState->SetCrazyModeTime(static_cast<float>(_curLevel) + BASE_TIME);
}

void Artifact_04::SetBonus(int slot, bool mark, bool load) {
  if (!_playerWpState) return;
  _playerWpState->SetArtifactBonus(static_cast<size_t>(slot), static_cast<double>(kBoardBonusStep) * _curLevel);
  // A component is marked only from level 1 on, so restoring level 0 leaves it unmarked. Nothing
  // in these classes removes a mark.
  if (mark && _curLevel > 0) _playerWpState->MarkArtifact();
  if (!load) _playerWpState->TotalValue();
}

// The subclasses differ only in slot and mark: this one fills slot 1, the next slot 2, and
// `Artifact_06` slot 0 without marking.
void Artifact_04::Upgrade(bool load) { SetBonus(1, _saveNum != kUnmarkedBoardArtifact, load); }

void Artifact_05::Upgrade(bool load) { SetBonus(2, true, load); }

void Artifact_06::Upgrade(bool load) { SetBonus(0, false, load); }

void Artifact_09::Upgrade(bool) {
  if (_generator) _generator->SetArtifactBonus(_calculNumFloat * static_cast<float>(_curLevel));
}

// The level itself is the rate; `_calculNum` plays no part.
void Artifact_10::Upgrade(bool load) {
  if (!_playerState) return;
  _playerState->SetAttackSpeedRate(1, static_cast<float>(_curLevel));
  if (!load) _playerState->AttackSpeedCalculate();
}

void Artifact_11::Upgrade(bool load) {
  if (!_gameManager) return;
  _gameManager->SetCoinRate(1, _calculNum * _curLevel);
  // The rate lives in the game manager but the coins are recalculated by the generator, so without
  // a generator the rate is still set.
  if (!load && _generator) _generator->MonsterCoinCalculate();
}

void Artifact_12::Upgrade(bool load) {
  if (!_playerState) return;
  _playerState->SetMoveSpeedRate(1, static_cast<float>(_curLevel));
  if (!load) _playerState->MoveSpeedCalculate();
}

void Artifact_13::Upgrade(bool) {
  // The bonus uses the whole number `_calculNum` while the inherited texts use `_calculNumFloat`,
  // so the two scene values have to agree: steps of 5 tenths and 0.5 percent give 20 tenths at
  // level 4, shown as 2.0.
  if (_playerState) _playerState->SetCriticalRate(1, _calculNum * _curLevel);
}

void Artifact_14::Upgrade(bool) {
  if (_playerState) _playerState->SetDoubleAttackRate(_curLevel);
}

void Artifact_15::Upgrade(bool) {
  if (_equipStar) _equipStar->SetBonusStar(1, _curLevel);
}

void Artifact_16::Upgrade(bool) {
  // `_number` is checked before the cast, since a negative one would turn into a huge slot index.
  if (!_gameManager || _number < 0 || _number > 1) return;
  _gameManager->SetMakeFastRateArt(static_cast<size_t>(_number), _calculNum * _curLevel);
}

void Artifact_17::Upgrade(bool) {
  // Level 10 gives 60, and level 0 still gives the base of 50.
  if (_playerState) _playerState->SetLightningRate(_curLevel + BASE_RATE);
}

void Artifact_18::Upgrade(bool load) {
  if (!_gameManager) return;
  _gameManager->SetArtifactSpeed(_calculNumFloat * static_cast<float>(_curLevel));
  if (!load) _gameManager->MakeSpeedCalculate();
}

void Artifact_19::Upgrade(bool) {
  // Level 5 adds 12 seconds to the base, 192 in all.
  if (_gameManager) _gameManager->SetAnvilSkillTime(TIME_STEP * static_cast<float>(_curLevel) + BASE_TIME);
}

}  // namespace anvil
