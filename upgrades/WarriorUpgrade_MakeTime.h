#pragma once
#include <array>

#include "upgrades/WarriorUpgrade.h"

namespace anvil {

class EquipStar;
class EquipWeapon;

// A row whose figure is a number with a fraction, `_initDataFloat` + level × `_calculNumFloat`. The class
// itself is the forging time: the base seconds per refill of the make stock.
class WarriorUpgrade_MakeTime : public WarriorUpgrade {
 public:
  UpgradeCurrency Currency() const override { return UpgradeCurrency::Coin; }
  int MaxLevel() const override { return _maxLevel; }
  int AdsNum() const override { return _adsNum; }
  void CheckMaxLevel() override;
  void Upgrade(bool load) override;
  // The price of the next level.
  void PriceCalculate() override;
  // Refreshes the texts; the forge calls it when its speed changes.
  void CalCulText() { CheckMaxLevel(); }
  // The figure of `level` as the row shows it.
  double Figure(int level) const {
    return static_cast<double>(_initDataFloat) + static_cast<double>(_calculNumFloat) * level;
  }

  int _maxLevel = 1;
  float _initDataFloat = 0.0f;
  float _calculNumFloat = 0.0f;
  Text* _priceText = nullptr;
  Button* _buyBtn = nullptr;
  bool _makeTime = false;
  int _adsNum = 0;

 protected:
  void OnStart() override;
  PurchaseLog LogTable() const override;
  // Decimals of the figures: three for a forging time, else two.
  virtual int Decimals() const { return _makeTime ? 3 : 2; }
  // The factor the shown forging time is multiplied by: the forge's speed-ups.
  double SpeedFactor() const;
  // The price text, the buy button and `_isMax`; true at the maximum.
  bool ShowPrice() { return WarriorUpgrade::ShowPrice(_priceText, _buyBtn); }
};

// The critical chance, per mille: 50 plus the level.
class WarriorUpgrade_CriRate : public WarriorUpgrade_MakeTime {
 public:
  static constexpr int BASE_RATE = 50;
  void PriceCalculate() override;
  void Upgrade(bool load) override;

 protected:
  int Decimals() const override { return 1; }
};

// The chance per mille of a second piece with a make.
class WarriorUpgrade_DoubleMake : public WarriorUpgrade_MakeTime {
 public:
  void PriceCalculate() override;
  void Upgrade(bool load) override;

 protected:
  int Decimals() const override { return 1; }
};

// The chance per mille of a star with a make: the level plus 80, or plus 130 with the warrior pack.
class WarriorUpgrade_MakeStar : public WarriorUpgrade_MakeTime {
 public:
  static constexpr int BASE_RATE = 80;
  static constexpr int PACK_RATE = 130;
  void PriceCalculate() override;
  void Upgrade(bool load) override;
  // The chance holds from level 0, bought or not: a save without the row's level gets the level-0 figure.
  void Load(const SaveData& saveData) override;
  // Applies the figure again (the warrior pack was bought).
  void SetWarrior() { Upgrade(false); }
};

// The diamond rows of the forge's merge chances; the class itself sets no figure.
class WarriorUpgrade_MakeFastRatePlus : public WarriorUpgrade_MakeTime {
 public:
  UpgradeCurrency Currency() const override { return UpgradeCurrency::Diamond; }
  int AdsNum() const override { return 0; }
  void PriceCalculate() override;
  void Upgrade(bool load) override {}

 protected:
  PurchaseLog LogTable() const override;
  int Decimals() const override { return 1; }
};

// The chance per 2000 that a merge jumps two tiers: ten per level.
class WarriorUpgrade_MakeFastRate : public WarriorUpgrade_MakeFastRatePlus {
 public:
  void PriceCalculate() override;
  void Upgrade(bool load) override;
};

// The chance per 200 of a bonus tier from a star merge: two per level.
class WarriorUpgrade_BonusStar : public WarriorUpgrade_MakeFastRatePlus {
 public:
  void Upgrade(bool load) override;
  EquipStar* _equipStar = nullptr;
};

// The chance per mille of a star at a merge, for every kind: the level plus 80, or 130 with the pack.
class WarriorUpgrade_CombineStar : public WarriorUpgrade_MakeFastRatePlus {
 public:
  void Upgrade(bool load) override;
  // As the forge's star chance, the figure holds from level 0.
  void Load(const SaveData& saveData) override;
  // Applies the figure again (the warrior pack was bought).
  void SetWarrior() { Upgrade(false); }
  std::array<EquipWeapon*, 4> _equips{};
};

// The chance per 200 that a merge keeps one of its pieces, for every kind.
class WarriorUpgrade_MakeSave : public WarriorUpgrade_MakeFastRatePlus {
 public:
  void Upgrade(bool load) override;
  std::array<EquipWeapon*, 4> _equips{};
};

// The warrior's attack speed bonus in percent; coins.
class WarriorUpgrade_AttackSpeed : public WarriorUpgrade_MakeFastRatePlus {
 public:
  UpgradeCurrency Currency() const override { return UpgradeCurrency::Coin; }
  int AdsNum() const override { return _adsNum; }
  void PriceCalculate() override;
  void Upgrade(bool load) override;

 protected:
  PurchaseLog LogTable() const override;
};

// The warrior's move speed bonus in percent; coins.
class WarriorUpgrade_MoveSpeed : public WarriorUpgrade_AttackSpeed {
 public:
  void PriceCalculate() override;
  void Upgrade(bool load) override;
};

}  // namespace anvil
