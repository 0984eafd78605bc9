/*
 * Drives the rows whose shown figure has a fraction: forging time, chances and speeds.
 * CheckMaxLevel builds the text from `_initDataFloat` and `_calculNumFloat`, while many chance
 * rows compute the applied value in Upgrade from the level and constants of their own. A change to
 * one side therefore needs a matching change to the other. Upgrade sets whole values rather than
 * adding to them, so applying the same level again gives the same result.
 */
#include "upgrades/WarriorUpgrade_MakeTime.h"

#include "board/EquipStar.h"
#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "combat/PlayerState.h"
#include "upgrades/UpgradeText.h"
#include "upgrades/WarriorUpgrade_Int.h"

namespace anvil {
namespace {

constexpr PurchaseLogEntry kMakeTimeLog[] = {
    {"Up0", "Rapid_production"}, {"Up2", "luck_up"}, {"Up8", "Lucky_Star_Making"}, {"WUp10", "player_Crit"}};
// "Up8" stands in both tables; the class of the row decides which one LogTable returns.
constexpr PurchaseLogEntry kMakeFastRatePlusLog[] = {
    {"Up5", "Super_synthesis"}, {"Up7", "Frugal_material"}, {"Up8", "Lucky_Star_Making"}, {"Up9", "Lucky_Star_up"}};
constexpr PurchaseLogEntry kAttackSpeedLog[] = {{"WUp8", "attack_speed_up"}, {"WUp9", "speed_up"}};

}  // namespace

void WarriorUpgrade_MakeTime::OnStart() { TakeBuyImage(_buyBtn); }

PurchaseLog WarriorUpgrade_MakeTime::LogTable() const { return kMakeTimeLog; }

void WarriorUpgrade_MakeTime::PriceCalculate() { _price = GrowthPrice(1.688, _curLevel); }

double WarriorUpgrade_MakeTime::SpeedFactor() const {
  double speedUps = _gameManager ? _gameManager->_artifactSpeed : 0.0;
  if (_playerState) speedUps += _playerState->_starterSpeed + _playerState->_masterSpeed;
  // The percentages are summed before they are applied: 10 + 15 + 5 gives a factor of 0.7. A
  // missing manager or player state adds nothing.
  return 1.0 - speedUps * 0.01;
}

void WarriorUpgrade_MakeTime::CheckMaxLevel() {
  const bool atMax = ShowPrice();
  const int decimals = Decimals();
  if (atMax) {
    ShowFigures(DecimalText(Figure(_curLevel), decimals), DecimalText(Figure(_curLevel), decimals), true);
    return;
  }
  // Only the forging time is scaled by the speed-ups: 5 seconds at a factor of 0.7 shows as 3.500.
  // Other rows show the plain figure.
  const double factor = _makeTime ? SpeedFactor() : 1.0;
  ShowFigures(DecimalText(Figure(_curLevel) * factor, decimals), DecimalText(Figure(_curLevel + 1) * factor, decimals),
              false);
}

void WarriorUpgrade_MakeTime::Upgrade(bool load) {
  if (!_gameManager) return;
  // The base time is handed over without SpeedFactor, which only enters the text.
  _gameManager->SetDefaultMakeTime(static_cast<float>(Figure(_curLevel)));
  if (!load) _gameManager->MakeSpeedCalculate();
}

void WarriorUpgrade_CriRate::PriceCalculate() { _price = GrowthPrice(1.455, _curLevel); }

void WarriorUpgrade_CriRate::Upgrade(bool) {
  if (_playerState) _playerState->SetCriticalRate(0, _curLevel + BASE_RATE);
}

void WarriorUpgrade_DoubleMake::PriceCalculate() { _price = GrowthPrice(1.48, _curLevel); }

void WarriorUpgrade_DoubleMake::Upgrade(bool) {
  if (_gameManager) _gameManager->SetDoubleRate(_curLevel);
}

void WarriorUpgrade_MakeStar::PriceCalculate() { _price = GrowthPrice(25.0, _curLevel); }

void WarriorUpgrade_MakeStar::Upgrade(bool) {
  if (!_gameManager) return;
  // Level 5 gives 85, or 135 with the pack. The flag is read at this moment, so SetWarrior has to
  // be called after it is set.
  _gameManager->SetStarRate(_curLevel + (_gameManager->_warriorPack ? PACK_RATE : BASE_RATE));
}

void WarriorUpgrade_MakeStar::Load(const SaveData& saveData) {
  WarriorUpgrade::Load(saveData);
  // Runs even when the save holds no level, so level 0 still sets its base chance.
  Upgrade(true);
}

PurchaseLog WarriorUpgrade_MakeFastRatePlus::LogTable() const { return kMakeFastRatePlusLog; }

void WarriorUpgrade_MakeFastRatePlus::PriceCalculate() { _price = SmallDiamondPrice(_curLevel); }

// This row has no cap, unlike the shared diamond curve: level 20 costs 210.
void WarriorUpgrade_MakeFastRate::PriceCalculate() { _price = 10.0 * _curLevel + 10.0; }

void WarriorUpgrade_MakeFastRate::Upgrade(bool) {
  // Counted out of 2000, so level 20 gives 200, a chance of 10%.
  if (_gameManager) _gameManager->SetMakeFastRateUp(10 * _curLevel);
}

void WarriorUpgrade_BonusStar::Upgrade(bool) {
  // Counted out of 200, so level 5 gives 10, a chance of 5%.
  if (_equipStar) _equipStar->SetBonusStar(0, 2 * _curLevel);
}

void WarriorUpgrade_CombineStar::Upgrade(bool) {
  // Without a manager the pack counts as not owned, and the pieces still get the base rate.
  const bool pack = _gameManager && _gameManager->_warriorPack;
  for (EquipWeapon* equip : _equips) {
    if (equip) {
      equip->SetCombineStarRate(_curLevel + (pack ? WarriorUpgrade_MakeStar::PACK_RATE : WarriorUpgrade_MakeStar::BASE_RATE));
    }
  }
}

void WarriorUpgrade_CombineStar::Load(const SaveData& saveData) {
  WarriorUpgrade::Load(saveData);
  Upgrade(true);
}

void WarriorUpgrade_MakeSave::Upgrade(bool) {
  for (EquipWeapon* equip : _equips) {
    if (equip) equip->SetMakeSaveRate(_curLevel);
  }
}

PurchaseLog WarriorUpgrade_AttackSpeed::LogTable() const { return kAttackSpeedLog; }

void WarriorUpgrade_AttackSpeed::PriceCalculate() { _price = GrowthPrice(1.49, _curLevel); }

void WarriorUpgrade_AttackSpeed::Upgrade(bool load) {
  if (!_playerState) return;
  _playerState->SetAttackSpeedRate(0, _calculNumFloat * static_cast<float>(_curLevel));
  // At a load only the rate is stored; a purchase also recalculates the speed at once.
  if (!load) _playerState->AttackSpeedCalculate();
}

void WarriorUpgrade_MoveSpeed::PriceCalculate() { _price = GrowthPrice(1.51, _curLevel); }

void WarriorUpgrade_MoveSpeed::Upgrade(bool load) {
  if (!_playerState) return;
  _playerState->SetMoveSpeedRate(0, _calculNumFloat * static_cast<float>(_curLevel));
  if (!load) _playerState->MoveSpeedCalculate();
}

}  // namespace anvil
