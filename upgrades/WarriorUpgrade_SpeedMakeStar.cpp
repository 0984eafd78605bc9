/*
 * Sells a burst of stars and then locks the row for a while. _delayTime carries the lock: above 0
 * the row is locked, and saving, loading and the clock work on that one value. CheckPrice takes
 * the payment and calls Upgrade, which sets the lock and starts MakeStars for the stars and, if
 * needed, LockClock for the countdown that ends in Unlock. On load, RestoreLock subtracts the time
 * away and either resumes the countdown or unlocks.
 */
#include "upgrades/WarriorUpgrade_SpeedMakeStar.h"

#include <cmath>

#include "board/BigNumber.h"
#include "board/EquipStar.h"
#include "board/GameManager.h"
#include "persistence/SaveLoadData.h"
#include "platform/GameObject.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "ui/PopUpManager.h"
#include "ui/TimerText.h"
#include "upgrades/CheckPriceColor.h"

namespace anvil {
namespace {

constexpr PurchaseLogEntry kMeteorLog[] = {{"Up11", "Meteor_shower"}};

}  // namespace

PurchaseLog WarriorUpgrade_SpeedMakeStar::LogTable() const { return kMeteorLog; }

void WarriorUpgrade_SpeedMakeStar::OnEnable() {
  SaveLoadData::TimeLoadEvent.Add(this, [this](const SaveData& data, float time) { TimeLoad(data, time); });
  SaveLoadData::TimeSaveEvent.Add(this, [this] { Save(); });
  SaveLoadData::PauseOnLoadEvent.Add(this, [this](const SaveData& data, float time) { PauseOnLoad(data, time); });
  CheckPriceColor::CheckPriceColorEvent.Add(this, [this](Color buy, Color notBuy) { CheckColor(buy, notBuy); });
}

void WarriorUpgrade_SpeedMakeStar::OnStart() {
  _price = PRICE;
  // The clock writes to the same text field, so a lock already restored keeps its remaining time
  // on display.
  if (_timerText && !Locked()) _timerText->SetText(std::to_string(static_cast<int>(PRICE)));
}

void WarriorUpgrade_SpeedMakeStar::RefreshMarks() {
  BigNumber* formatter = _newBigNumber ? _newBigNumber : _bigNumber;
  if (formatter) formatter->ChangeBigNumber(0.0);
}

void WarriorUpgrade_SpeedMakeStar::CheckUpMark() {
  const bool affordable = !Locked() && CanPay(_gameManager, UpgradeCurrency::Diamond, PRICE);
  ShowAffordable(affordable);
  if (!_upMark) return;
  _isMark = affordable;
  _upMark->SetActive(_isMark);
}

void WarriorUpgrade_SpeedMakeStar::CheckPrice() {
  // The lock covers the buy button; a press that reaches it anyway does nothing.
  if (Locked()) return;
  const bool bought = Pay(_gameManager, UpgradeCurrency::Diamond, PRICE);
  if (bought) {
    PlayPurchaseEffect();
    Upgrade(false);
    RecolourAll();
    SaveBalance(_gameManager, UpgradeCurrency::Diamond);
    // Must follow Upgrade, which sets the _delayTime written here; saved earlier, it would store
    // the unlocked value.
    Save();
  } else if (_popUpManager) {
    _popUpManager->CautionPopUp(ShortCaution(UpgradeCurrency::Diamond));
  }
  LogEvent("Meteor_shower", "");
}

void WarriorUpgrade_SpeedMakeStar::Upgrade(bool) {
  if (_gameManager) _gameManager->ClickBackBtn();
  SetActiveIf(_lockBtn, true);
  _delayTime = _oriDelayTime;
  RefreshMarks();
  const int kind = _gameManager ? _gameManager->_curTap : 0;
  // kind is fixed at the press, so switching tabs during the roughly two seconds of stars does not
  // redirect the rest.
  StartRoutine(MakeStars(kind));
  // One clock at most: two would each take a second off per wait and halve the lock. One still
  // waiting after Cheat picks up the new _delayTime.
  if (!clockRunning_) StartRoutine(LockClock());
}

Routine WarriorUpgrade_SpeedMakeStar::MakeStars(int kind) {
  for (int i = 0; i < STARS; ++i) {
    co_await Wait(makeStarTime);
    if (_equipStar) _equipStar->CreateDefultEquip(kind, 0);
  }
}

Routine WarriorUpgrade_SpeedMakeStar::LockClock() {
  clockRunning_ = true;
  for (;;) {
    if (_delayTime <= 0.0f) break;
    const float d = std::floor(_delayTime);
    if (_timerText) _timerText->SetText(MinutesSecondsText(d));
    _delayTime -= 1.0f;
    co_await Wait(timerTime);
  }
  clockRunning_ = false;
  Unlock(true);
}

void WarriorUpgrade_SpeedMakeStar::Unlock(bool recolour) {
  _delayTime = 0.0f;
  SetActiveIf(_lockBtn, false);
  RefreshMarks();
  if (_timerText) _timerText->SetText(std::to_string(static_cast<int>(PRICE)));
  if (recolour) RecolourAll();
}

void WarriorUpgrade_SpeedMakeStar::Save() { SaveTag(SaveKey(), _delayTime); }

void WarriorUpgrade_SpeedMakeStar::RestoreLock(const SaveData& saveData, float time, bool startClock) {
  const auto stored = saveData.GetFloat(SaveKey());
  if (!stored) return;
  // A stored value above the full lock is cut to it, and a non-finite one counts as expired.
  float d = std::isfinite(*stored) ? std::min(*stored, _oriDelayTime) : 0.0f;
  // With 3000 stored, 1200 seconds away leave 1800, and 4000 away unlock the row. A negative time
  // counts as 0 and so cannot lengthen the lock.
  d -= std::max(time, 0.0f);
  if (d > 0.0f) {
    _delayTime = d;
    SetActiveIf(_lockBtn, true);
    RefreshMarks();
    if ((startClock || !clockRunning_) && !clockRunning_) StartRoutine(LockClock());
  } else {
    Unlock(false);
  }
}

void WarriorUpgrade_SpeedMakeStar::TimeLoad(const SaveData& saveData, float time) { RestoreLock(saveData, time, true); }

void WarriorUpgrade_SpeedMakeStar::PauseOnLoad(const SaveData& saveData, float time) {
  RestoreLock(saveData, time, false);
}

void WarriorUpgrade_SpeedMakeStar::Cheat() {
  _delayTime = 0.0f;
  Unlock(true);
}

}  // namespace anvil
