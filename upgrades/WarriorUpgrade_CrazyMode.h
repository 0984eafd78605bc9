#pragma once
#include "upgrades/Upgrade_Auto.h"

namespace anvil {

class Text;

class SkillOnOff;

// A skill row (the rage): locked until the weapon tier opens it, then each level shortens the skill's
// cooldown, `_initDataFloat` + `_calculNumFloat` × (level − 1) seconds. Coins, with the free-level advert.
class WarriorUpgrade_CrazyMode : public Upgrade_Auto {
 public:
  UpgradeCurrency Currency() const override { return UpgradeCurrency::Coin; }
  int AdsNum() const override { return _adsNum; }
  bool Buyable() const override { return _curLevel >= 1 && _curLevel < MaxLevel(); }
  void PriceCalculate() override;
  void CheckMaxLevel() override;
  void Upgrade(bool load) override;
  void Load(const SaveData& saveData) override;
  void SetLevel(int level) override;
  float SavedRemaining() const override;
  // Start and return from the background: the cooldown and the seconds left as saved.
  void TimeLoad(const SaveData& saveData, float time) override;
  float Delay(int level) const override;
  // Unlocks the skill at level 1, ready at once.
  void CheckOpen();
  // The skill button this row tunes.
  SkillOnOff* Skill() const;

  float _initDataFloat = 0.0f;
  float _calculNumFloat = 0.0f;
  float _priceFloat = 1.0f;
  GameObject* _lockBtn = nullptr;
  // The lock's line and the weapon tier that opens the skill: "Locked: forge a tier N weapon" (scene).
  Text* _lockText = nullptr;
  int _openTier = 0;
  int _adsNum = 0;

 protected:
  PurchaseLog LogTable() const override;
  std::string FigureText(int level) const override;
};

// The other skill rows (full forge, lightning strike, anvil blessing): the same, with their own log names.
class WarriorUpgrade_MagicMode : public WarriorUpgrade_CrazyMode {
 protected:
  PurchaseLog LogTable() const override;
};

}  // namespace anvil
