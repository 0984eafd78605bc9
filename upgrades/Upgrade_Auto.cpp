#include "upgrades/Upgrade_Auto.h"

#include <algorithm>
#include <cmath>

#include "board/AutoMakeOnOff.h"
#include "persistence/SaveLoadData.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ParseNumber.h"
#include "platform/UiButton.h"
#include "platform/UiText.h"
#include "upgrades/UpgradeText.h"

namespace anvil {

void Upgrade_Auto::OnEnable() {
  WarriorUpgrade::OnEnable();
  SaveLoadData::TimeLoadEvent.Add(this, [this](const SaveData& data, float time) { TimeLoad(data, time); });
  SaveLoadData::PauseOnLoadEvent.Add(this, [this](const SaveData& data, float time) { TimeLoad(data, time); });
  SaveLoadData::TimeSaveEvent.Add(this, [this] { TimeSave(); });
}

void Upgrade_Auto::OnStart() { TakeBuyImage(_buyBtn); }

void Upgrade_Auto::PriceCalculate() { _price = std::min(PRICE_STEP * _curLevel + PRICE_STEP, PRICE_MAX); }

float Upgrade_Auto::Delay(int level) const { return static_cast<float>(_initData + _calculNum * (level - 1)); }

std::string Upgrade_Auto::FigureText(int level) const { return DecimalText(Delay(level), 1); }

void Upgrade_Auto::CheckMaxLevel() {
  const bool atMax = ShowPrice(_priceText, _buyBtn);
  if (_curLevel == 0) {
    SetActiveIf(_totalBtn, false);
    return;
  }
  SetActiveIf(_totalBtn, true);
  ShowFigures(FigureText(_curLevel), atMax ? FigureText(_curLevel) : FigureText(_curLevel + 1), atMax);
}

float Upgrade_Auto::ClampRemaining(float remaining) const {
  const float delay = _autoMakeOnOff ? _autoMakeOnOff->Delay() : 0.0f;
  // A damaged time starts a fresh count; one below 0 fires at once; one longer than the delay is cut to it.
  if (!std::isfinite(remaining)) return delay;
  if (remaining < 0.0f) return 0.0f;
  return std::min(remaining, delay);
}

void Upgrade_Auto::ShowTimer(bool restart) {
  if (_onOffText) _onOffText->SetText(_on ? "On" : "Off");
  if (!_timerBtn) return;
  const bool shown = _curLevel >= 1 && _on;
  if (!shown) {
    _timerBtn->SetActive(false);
    return;
  }
  // Hiding and showing the timer's object restarts its count from the seconds left.
  if (restart && _timerBtn->ActiveSelf()) _timerBtn->SetActive(false);
  _timerBtn->SetActive(true);
}

void Upgrade_Auto::Upgrade(bool load) {
  if (!_autoMakeOnOff || _curLevel < 1) return;
  const float delay = Delay(_curLevel);
  _autoMakeOnOff->SetDelay(delay);
  const bool firstLevel = !load && _curLevel == 1;
  const bool tooLong = _autoMakeOnOff->Remaining() >= delay;
  if (firstLevel || tooLong) _autoMakeOnOff->Start(delay);
  // A timer the player switched off stays off, whatever its delay became.
  ShowTimer(firstLevel || tooLong);
}

void Upgrade_Auto::ClickOnOffBtn() {
  if (_curLevel < 1) return;
  _on = !_on;
  if (_autoMakeOnOff && _autoMakeOnOff->Remaining() < 0.0f) _autoMakeOnOff->Stop();
  ShowTimer(false);
  SaveTag(OnKey(), _on);
}

float Upgrade_Auto::SavedRemaining() const { return _autoMakeOnOff ? _autoMakeOnOff->Remaining() : 0.0f; }

void Upgrade_Auto::TimeSave() {
  if (_curLevel < 1 || !_autoMakeOnOff) return;
  SaveTag(TimeKey(), SavedRemaining());
}

void Upgrade_Auto::TimeLoad(const SaveData& saveData, float time) {
  if (_curLevel < 1 || !_autoMakeOnOff) return;
  const float delay = Delay(_curLevel);
  _autoMakeOnOff->SetDelay(delay);
  float remaining = _autoMakeOnOff->Remaining();
  if (const auto saved = saveData.GetFloat(TimeKey())) remaining = *saved;
  if (!std::isfinite(remaining)) remaining = delay;
  remaining -= std::max(time, 0.0f);
  // Away longer than the count: a fresh full delay, not a make at once. A count longer than the delay
  // (the delay was shortened) fires at once.
  if (remaining <= 0.0f) {
    remaining = delay;
  } else if (remaining > delay) {
    remaining = 0.0f;
  }
  _autoMakeOnOff->Start(remaining);
  ShowTimer(true);
}

void Upgrade_Auto::Load(const SaveData& saveData) {
  const auto level = SavedLevel(saveData);
  if (level) _curLevel = *level;
  ShowLevel();
  CheckMaxLevel();
  if (const auto on = saveData.GetBool(OnKey())) _on = *on;
  if (_curLevel >= 1 && _autoMakeOnOff) {
    // The delay and the seconds left as saved; the time-load then takes the time away off them.
    _autoMakeOnOff->SetDelay(Delay(_curLevel));
    const auto saved = saveData.GetFloat(TimeKey());
    _autoMakeOnOff->Start(ClampRemaining(saved ? *saved : _autoMakeOnOff->Delay()));
  }
  ShowTimer(true);
}

void Upgrade_Auto::OrvikSave(const SaveData& saveData, CloudDictionary& dic) {
  if (!saveData.Exists(SaveKey())) return;
  dic[SaveKey()] = std::to_string(_curLevel);
  if (_autoMakeOnOff) dic[TimeKey()] = DecimalText(SavedRemaining(), 3);
}

void Upgrade_Auto::OrvikLoad(const CloudDictionary& dic) {
  const auto level = CloudLevel(dic, SaveKey());
  if (!level) return;
  SaveTag(SaveKey(), *level);
  const auto it = dic.find(TimeKey());
  if (it == dic.end()) return;
  const std::optional<float> parsed = ParseNumber<float>(it->second);
  const float remaining = parsed.value_or(-1.0f);
  if (!parsed || !std::isfinite(remaining) || remaining < 0.0f) {
    Log::Warning("cloud key " + TimeKey() + " is not a time; the local value is kept");
    return;
  }
  SaveTag(TimeKey(), remaining);
}

}  // namespace anvil
