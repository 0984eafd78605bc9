#pragma once
#include "upgrades/WarriorUpgrade.h"

namespace anvil {

class AutoMakeOnOff;

// An automatic timer bought with diamonds (the automatic maker, the automatic combine): the level sets
// its delay, `_initData` + `_calculNum` × (level − 1) seconds, and the player switches it on and off.
class Upgrade_Auto : public WarriorUpgrade {
 public:
  // Diamonds per level step and the highest price.
  static constexpr double PRICE_STEP = 50.0;
  static constexpr double PRICE_MAX = 300.0;

  int MaxLevel() const override { return _maxLevel; }
  void PriceCalculate() override;
  void CheckMaxLevel() override;
  void Upgrade(bool load) override;
  void Load(const SaveData& saveData) override;
  void OrvikSave(const SaveData& saveData, CloudDictionary& dic) override;
  void OrvikLoad(const CloudDictionary& dic) override;
  // The on/off switch of a bought timer.
  void ClickOnOffBtn();
  // Time-save: the seconds left on the timer (bought rows only).
  virtual void TimeSave();
  // Start and return from the background, `time` seconds away: the delay and the seconds left.
  virtual void TimeLoad(const SaveData& saveData, float time);
  // The delay of `level`, in seconds.
  virtual float Delay(int level) const;
  // The seconds left that the save and the cloud keep.
  virtual float SavedRemaining() const;

  AutoMakeOnOff* _autoMakeOnOff = nullptr;
  int _maxLevel = 1;
  int _initData = 0;
  int _calculNum = 0;
  Text* _priceText = nullptr;
  Button* _buyBtn = nullptr;
  GameObject* _timerBtn = nullptr;
  GameObject* _totalBtn = nullptr;
  bool _on = true;
  // The switch's caption, "On" or "Off".
  Text* _onOffText = nullptr;

 protected:
  void OnEnable() override;
  void OnStart() override;
  std::string TimeKey() const { return SaveKey() + "RT"; }
  std::string OnKey() const { return SaveKey() + "Auto"; }
  // The figure text of `level` (the delay).
  virtual std::string FigureText(int level) const;
  // Shows the timer when the row is bought and on, restarting its count when `restart`.
  void ShowTimer(bool restart);
  // A remaining time brought within 0..the current delay.
  float ClampRemaining(float remaining) const;
};

}  // namespace anvil
