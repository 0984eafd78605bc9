/*
 * Turns the level of the whole-number rows into a price, a shown figure and an effect on the game.
 * PriceCalculate derives `_price` from `_curLevel`, CheckMaxLevel writes the texts, and Upgrade
 * hands the figure to the object the row tunes, skipping it when the pointer is null. With `load`
 * true, follow-up recalculations such as TotalValue are left out. The two price functions also
 * serve the fractional rows and the warrior level.
 */
#include "upgrades/WarriorUpgrade_Int.h"

#include <algorithm>
#include <cmath>

#include "board/EquipPet.h"
#include "board/GameManager.h"
#include "combat/CombatMath.h"
#include "combat/Generator.h"
#include "combat/PlayerState.h"
#include "combat/PlayerWpState.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"

namespace anvil {
namespace {

constexpr PurchaseLogEntry kMakeMaxLog[] = {{"Up1", "Mass_production"}, {"Up4", "space_up"}, {"WUp2", "lightning"}};
constexpr PurchaseLogEntry kCriDmgLog[] = {{"WUp11", "player_Crit_atk"}};

}  // namespace

double GrowthPrice(double base, int level) { return combat::R(std::pow(base, level) * 10.0); }

// Level 0 costs 5 and level 19 reaches 100, where the price stays.
double SmallDiamondPrice(int level) { return std::min(5.0 * level + 5.0, 100.0); }

void WarriorUpgrade_Int::OnStart() { TakeBuyImage(_buyBtn); }

void WarriorUpgrade_Int::PriceCalculate() { _price = 10.0 * _curLevel + 10.0; }

std::string WarriorUpgrade_Int::FigureText(int level) const {
  // The product is taken in 64 bits, so a high level cannot overflow an int.
  return std::to_string(static_cast<long long>(_initData) + static_cast<long long>(level) * _calculNum);
}

void WarriorUpgrade_Int::CheckMaxLevel() {
  const bool atMax = ShowPrice();
  // At the maximum there is no next level, so the current figure stands on both sides.
  ShowFigures(FigureText(_curLevel), atMax ? FigureText(_curLevel) : FigureText(_curLevel + 1), atMax);
}

void WarriorUpgrade_MakeBonus::PriceCalculate() { _price = SmallDiamondPrice(_curLevel); }

void WarriorUpgrade_MakeBonus::Upgrade(bool) {
  if (_gameManager) _gameManager->SetMakeBonus(_curLevel);
}

void WarriorUpgrade_AddCoin::Upgrade(bool load) {
  if (!_gameManager) return;
  _gameManager->SetCoinRate(0, _calculNum * _curLevel);
  if (!load && _generator) _generator->MonsterCoinCalculate();
}

void WarriorUpgrade_GameSpeed::PriceCalculate() { _price = PRICE; }

void WarriorUpgrade_GameSpeed::Upgrade(bool load) {
  if (!_playerState) return;
  // Only the change of this row's share is added, so that applying a level twice (a load after a
  // purchase, a driver's level) never counts it twice.
  const int share = _calculNum * _curLevel;
  // With `_calculNum` 10, going from level 2 to 3 adds 30 − 20 = 10; a second call at level 3 adds
  // 0.
  _playerState->AddMasterSpeed(share - applied_);
  applied_ = share;
  if (load) return;
  _playerState->AttackSpeedCalculate();
  _playerState->MoveSpeedCalculate();
  if (_gameManager) _gameManager->MakeSpeedCalculate();
}

PurchaseLog WarriorUpgrade_MakeMax::LogTable() const { return kMakeMaxLog; }

void WarriorUpgrade_MakeMax::PriceCalculate() { _price = GrowthPrice(5.3, _curLevel); }

void WarriorUpgrade_MakeMax::Upgrade(bool) {
  if (!_gameManager) return;
  _gameManager->SetMakeNum(_initData + _curLevel);
  // The text is read back from the manager after the set, and at a load too, so it shows the
  // capacity in force.
  if (_gameManager->_makeNumText) _gameManager->_makeNumText->SetText(std::to_string(_gameManager->_makeNum));
}

PurchaseLog WarriorUpgrade_CriDmg::LogTable() const { return kCriDmgLog; }

void WarriorUpgrade_CriDmg::PriceCalculate() { _price = GrowthPrice(1.46, _curLevel); }

void WarriorUpgrade_CriDmg::Upgrade(bool load) {
  if (!_playerState) return;
  _playerState->SetCriticalDamage(_initData + _calculNum * _curLevel);
  if (!load && _playerWpState) _playerWpState->TotalValue();
}

void WarriorUpgrade_Magic::PriceCalculate() { _price = GrowthPrice(1.43, _curLevel); }

void WarriorUpgrade_Magic::Upgrade(bool load) {
  if (!_playerWpState) return;
  _playerWpState->SetUpgradeBonus(_initData + _calculNum * _curLevel);
  if (!load) _playerWpState->TotalValue();
}

void WarriorUpgrade_Pet::PriceCalculate() { _price = PRICE_STEP * _curLevel; }

void WarriorUpgrade_Pet::Upgrade(bool load) {
  if (_equipPet) {
    _equipPet->SetMaxPutPetNum(_initData + _calculNum * _curLevel);
    if (!load) _equipPet->CheckFieldLevel(false);
  }
  if (_playerWpState) {
    // The bonus counts levels above the first: 0 at level 1, 200 at level 3.
    _playerWpState->SetUpgradeBonus(100 * _curLevel - 100);
    if (!load) _playerWpState->TotalValue();
  }
}

}  // namespace anvil
