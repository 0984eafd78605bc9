/*
 * Runs timed percentage boosts whose on/off state and time left are read from the icon: a boost
 * counts as running while its icon object is active. Starting, extending or ending changes the
 * icon first, then recomputes the raised figure from all boosts of the same kind; the derived
 * classes change only where that figure is written. Save events carry the time left to a tag and
 * back, less the seconds spent away. The cloud handlers exchange the same value under the same
 * key.
 */
#include "rewards/Ad_MakeDouble.h"

#include <algorithm>
#include <cmath>

#include "board/GameManager.h"
#include "board/ParentComponent.h"
#include "combat/Generator.h"
#include "combat/PlayerState.h"
#include "online/CloudValues.h"
#include "online/OrvikManager.h"
#include "persistence/SaveLoadData.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "rewards/BuffOnOff.h"
#include "shop/ShopBuff.h"

namespace anvil {

const char* BoostKindName(BoostKind kind) {
  switch (kind) {
    case BoostKind::Forge: return "forge";
    case BoostKind::Coin: return "coin";
    case BoostKind::Speed: return "speed";
  }
  return "?";
}

// The hub on the parent object fills only the pointers that are still null, so those set by the
// scene win.
void Ad_MakeDouble::OnCreate() {
  GameObject* parent = gameObject().Parent();
  auto* hub = parent ? parent->GetComponent<ParentComponent>() : nullptr;
  if (!hub) return;
  if (!_gameManager) _gameManager = hub->_gameManager;
  if (!_popUpManager) _popUpManager = hub->_popUpManager;
}

void Ad_MakeDouble::OnEnable() {
  SaveLoadData::TimeSaveEvent.Add(this, [this] { TimeSave(); });
  SaveLoadData::TimeLoadEvent.Add(this, [this](const SaveData& data, float away) { TimeLoad(data, away); });
  SaveLoadData::PauseOnLoadEvent.Add(this, [this](const SaveData& data, float away) { PauseOnLoad(data, away); });
  OrvikManager::OrvikSaveEvent.Add(this, [this](const SaveData& data, CloudDictionary& dic) { OrvikSave(data, dic); });
  OrvikManager::OrvikLoadEvent.Add(this, [this](const CloudDictionary& dic) { OrvikLoad(dic); });
}

bool Ad_MakeDouble::Running() const { return _buffIcon && _buffIcon->gameObject().ActiveSelf(); }

float Ad_MakeDouble::RemainTime() const { return Running() ? std::max(_buffIcon->Remaining(), 0.0f) : 0.0f; }

float Ad_MakeDouble::FullTime() const { return _buffIcon ? _buffIcon->Delay() : 0.0f; }

void Ad_MakeDouble::StartTimerCountCoroutine(float delayTime) {
  if (!_buffIcon) {
    Log::Warning("boost " + SaveTag() + " has no icon and cannot run");
    return;
  }
  // The negated check also drops NaN and infinity, which would otherwise pass into the icon's
  // countdown.
  if (!std::isfinite(delayTime) || delayTime < 1.0f) return;
  delayTime = std::min(delayTime, MAX_STORED_SECONDS);
  if (Running()) {
    // A start never shortens a running boost; its countdown goes on as it is.
    _buffIcon->Start(std::max(_buffIcon->Remaining(), delayTime));
  } else {
    // The callback and the time are set before the icon is shown, since showing it starts the
    // countdown that relies on both.
    _buffIcon->_callBack = this;
    _buffIcon->Start(delayTime);
    // Being shown starts the icon's one countdown.
    _buffIcon->gameObject().SetActive(true);
  }
  // Must follow SetActive, because Bonus() reads the icon's active state and would still return 0
  // before it.
  RefreshBonus();
}

void Ad_MakeDouble::AddTime(float seconds) {
  if (!std::isfinite(seconds) || seconds <= 0.0f) return;
  if (Running()) {
    // The cap keeps the total within what StoredTime accepts, so a long stack of gifts is not
    // later taken for a damaged tag.
    _buffIcon->Extend(seconds, MAX_STORED_SECONDS);
  } else {
    StartTimerCountCoroutine(seconds);
  }
}

void Ad_MakeDouble::MailUpgrade(float doubleTime) { AddTime(doubleTime * 60.0f); }

void Ad_MakeDouble::AdBuffEnd() {
  if (_buffIcon) {
    _buffIcon->Stop();
    // Hidden before RefreshBonus, so this boost counts as 0 and the figure falls back to the
    // largest one still running.
    _buffIcon->gameObject().SetActive(false);
  }
  RefreshBonus();
  // Always: a tag left behind would bring an ended boost back at the next start.
  DeleteTag();
}

void Ad_MakeDouble::DeleteTag() const {
  auto* store = GetEngine().Service<SaveFileStore>();
  if (!store) return;
  const std::string address = _saveFileName + SaveTag();
  if (!store->Exists(address)) return;
  if (const IoStatus s = store->Delete(address); !s.ok()) Log::Warning("boost tag " + SaveTag() + ": " + s.message);
}

// Takes the maximum, not the sum: with this boost at 100 and a running peer at 50 the figure gets
// 100, and once this one ends it gets 50.
void Ad_MakeDouble::RefreshBonus() {
  int bonus = Bonus();
  for (const Ad_MakeDouble* other : _sameKind) {
    if (other && other != this) bonus = std::max(bonus, other->Bonus());
  }
  ApplyBonus(bonus);
}

void Ad_MakeDouble::ApplyBonus(int percent) {
  if (!_gameManager) return;
  _gameManager->SetRewardSpeed(percent);
  _gameManager->MakeSpeedCalculate();
}

void Ad_CoinDouble::ApplyBonus(int percent) {
  if (!_gameManager) return;
  _gameManager->SetRewardCoin(percent);
  if (_generator) _generator->MonsterCoinCalculate();
}

void Ad_SpeedDouble::ApplyBonus(int percent) {
  if (!_playerState) return;
  _playerState->SetRewardSpeed(percent);
  _playerState->AttackSpeedCalculate();
  _playerState->MoveSpeedCalculate();
}

// An absent tag gives nullopt, while a damaged or negative one gives 0. Callers rely on the
// difference: TimeLoad leaves a boost without a tag alone but deletes a tag that yields 0.
std::optional<float> Ad_MakeDouble::StoredTime(const SaveData& saveData) const {
  const std::string tag = SaveTag();
  if (!saveData.Exists(tag)) return std::nullopt;
  const auto value = saveData.GetFloat(tag);
  if (!value || !std::isfinite(*value) || *value > MAX_STORED_SECONDS) {
    Log::Warning("boost tag " + tag + " is damaged (not a sound number of seconds); the boost is not restored");
    return 0.0f;
  }
  return std::max(*value, 0.0f);
}

void Ad_MakeDouble::ShowOffer() const {
  if (_shopBuff) _shopBuff->ShowRunning(RemainTime());
}

void Ad_MakeDouble::TimeSave() {
  const float remain = RemainTime();
  if (remain <= 0.0f) return;
  auto* store = GetEngine().Service<SaveFileStore>();
  if (!store) return;
  if (const IoStatus s = store->Write(_saveFileName + SaveTag(), remain); !s.ok()) {
    Log::Warning("boost tag " + SaveTag() + ": " + s.message);
  }
}

void Ad_MakeDouble::TimeLoad(const SaveData& saveData, float time) {
  loadData = saveData;
  const auto stored = StoredTime(saveData);
  if (!stored) return;
  // Rounding to whole seconds means a positive result is at least 1, which
  // StartTimerCountCoroutine accepts: 600.6 stored and 600 away leaves 1, while 600.4 leaves 0 and
  // the tag goes. A negative time away counts as 0, so it never lengthens the boost.
  const float left = static_cast<float>(std::nearbyint(*stored - std::max(time, 0.0f)));
  if (left > 0.0f) {
    StartTimerCountCoroutine(left);
    ShowOffer();
    return;
  }
  if (_buffIcon) _buffIcon->Stop();
  DeleteTag();
}

void Ad_MakeDouble::PauseOnLoad(const SaveData& saveData, float time) {
  if (!Running()) return;
  // The tag holds the time left when the game went to the background.
  const auto stored = StoredTime(saveData);
  // Without a tag the icon's own time is the best figure for what was left.
  const float before = stored ? *stored : RemainTime();
  const float left = static_cast<float>(std::nearbyint(before - std::max(time, 0.0f)));
  if (left <= 0.0f) {
    if (_shopBuff) _shopBuff->Init();
    AdBuffEnd();
    return;
  }
  // Set on the icon directly, because StartTimerCountCoroutine would keep the longer running time
  // and undo the deduction.
  _buffIcon->Start(left);
  ShowOffer();
}

void Ad_MakeDouble::OrvikSave(const SaveData& saveData, CloudDictionary& dic) {
  // The save only decides whether the key is sent; the value is the live time left, which may be
  // newer than the tag.
  if (saveData.Exists(SaveTag())) dic[SaveTag()] = CloudFloatText(RemainTime());
}

// Writes the tag only and starts nothing: the boost comes back when a later TimeLoad reads it, and
// StoredTime checks its range then.
void Ad_MakeDouble::OrvikLoad(const CloudDictionary& dic) {
  auto it = dic.find(SaveTag());
  if (it == dic.end()) return;
  const auto value = ParseCloudFloat(it->second);
  if (!value) {
    Log::Warning("cloud key " + SaveTag() + " is not a number; the boost is not restored");
    return;
  }
  if (auto* store = GetEngine().Service<SaveFileStore>()) {
    if (const IoStatus s = store->Write(_saveFileName + SaveTag(), *value); !s.ok()) Log::Warning(s.message);
  }
}

}  // namespace anvil
