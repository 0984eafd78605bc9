#pragma once
#include "upgrades/WarriorUpgrade.h"

namespace anvil {

// R(base^level × 10): the price curve of most rows.
double GrowthPrice(double base, int level);
// min(5 × level + 5, 100): the price curve of the small diamond rows.
double SmallDiamondPrice(int level);

// A row whose figure is a whole number, `_initData` + level × `_calculNum`, shown as such.
class WarriorUpgrade_Int : public WarriorUpgrade {
 public:
  // "Max" at the maximum; else the next price and the figures of this level and the next.
  void CheckMaxLevel() override;
  // The price of the next level: 10 × level + 10 unless a row says otherwise.
  void PriceCalculate() override;
  int MaxLevel() const override { return _maxLevel; }

  int _initData = 0;
  int _calculNum = 1;
  int _maxLevel = 1;
  Text* _priceText = nullptr;
  Button* _buyBtn = nullptr;

 protected:
  void OnStart() override;
  // The figure of `level` as the row writes it.
  virtual std::string FigureText(int level) const;
  // The price text, the buy button and `_isMax` for the current level; true at the maximum.
  bool ShowPrice() { return WarriorUpgrade::ShowPrice(_priceText, _buyBtn); }
};

// The chance per 100 that a refill gives two makes.
class WarriorUpgrade_MakeBonus : public WarriorUpgrade_Int {
 public:
  void PriceCalculate() override;
  void Upgrade(bool load) override;
};

// The coin bonus of every kill, in percent.
class WarriorUpgrade_AddCoin : public WarriorUpgrade_MakeBonus {
 public:
  void Upgrade(bool load) override;
};

// The speed bonus of the warrior and the forge, in percent; it adds its share to the master speed once.
class WarriorUpgrade_GameSpeed : public WarriorUpgrade_MakeBonus {
 public:
  // The price of every level, in diamonds.
  static constexpr double PRICE = 2000.0;
  void PriceCalculate() override;
  void Upgrade(bool load) override;

 private:
  // What this row has added to the master speed so far.
  int applied_ = 0;
};

// The make-stock capacity: `_initData` + level.
class WarriorUpgrade_MakeMax : public WarriorUpgrade_Int {
 public:
  UpgradeCurrency Currency() const override { return UpgradeCurrency::Coin; }
  int AdsNum() const override { return _adsNum; }
  void PriceCalculate() override;
  void Upgrade(bool load) override;

  int _adsNum = 0;

 protected:
  PurchaseLog LogTable() const override;
};

// The critical damage of the warrior, in percent.
class WarriorUpgrade_CriDmg : public WarriorUpgrade_MakeMax {
 public:
  void PriceCalculate() override;
  void Upgrade(bool load) override;

 protected:
  PurchaseLog LogTable() const override;
};

// The upgrade bonus of one stat component (the helm's lightning), in percent.
class WarriorUpgrade_Magic : public WarriorUpgrade_MakeMax {
 public:
  void PriceCalculate() override;
  void Upgrade(bool load) override;
};

class EquipPet;

// The number of combat pets, and the pet power bonus that comes with them.
class WarriorUpgrade_Pet : public WarriorUpgrade_Int {
 public:
  // Diamonds per level.
  static constexpr double PRICE_STEP = 250.0;
  void PriceCalculate() override;
  void Upgrade(bool load) override;

  EquipPet* _equipPet = nullptr;
};

}  // namespace anvil
