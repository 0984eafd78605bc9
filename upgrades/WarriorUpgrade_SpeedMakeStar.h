#pragma once
#include "upgrades/WarriorUpgrade.h"

namespace anvil {

class EquipStar;

// The meteor shower ("Up11"): for 50 diamonds, 20 stars rain onto the current tab, one every 0.1 s; then
// the row stays locked for an hour, a lock that survives restarts and time away.
class WarriorUpgrade_SpeedMakeStar : public WarriorUpgrade {
 public:
  // Diamonds per shower.
  static constexpr double PRICE = 50.0;
  // Stars per shower.
  static constexpr int STARS = 20;

  bool Buyable() const override { return _delayTime <= 0.0f; }
  void CheckPrice() override;
  void Upgrade(bool load) override;
  // Time-save: the seconds of lock left, under the row's save key.
  void Save() override;
  // The row has no level to load.
  void Load(const SaveData&) override {}
  void OrvikSave(const SaveData&, CloudDictionary&) override {}
  void OrvikLoad(const CloudDictionary&) override {}
  void CheckUpMark() override;
  void SetLevel(int) override {}
  // Start, `time` seconds away: the lock left, and its clock.
  void TimeLoad(const SaveData& saveData, float time);
  // Return from the background: the lock left.
  void PauseOnLoad(const SaveData& saveData, float time);
  // The developers' button: unlocks at once.
  void Cheat();
  // True while the row is locked after a shower.
  bool Locked() const { return _delayTime > 0.0f; }

  EquipStar* _equipStar = nullptr;
  float _oriDelayTime = 3600.0f;
  float _delayTime = 0.0f;
  GameObject* _lockBtn = nullptr;
  Text* _timerText = nullptr;
  float makeStarTime = 0.1f;
  float timerTime = 1.0f;
  BigNumber* _newBigNumber = nullptr;

 protected:
  void OnEnable() override;
  void OnStart() override;
  PurchaseLog LogTable() const override;
  void SubscribeLoad() override {}

 private:
  Routine MakeStars(int kind);
  Routine LockClock();
  void Unlock(bool recolour);
  void RefreshMarks();
  void RestoreLock(const SaveData& saveData, float time, bool startClock);
  bool clockRunning_ = false;
};

}  // namespace anvil
