/*
 * Works out the combat figures of one equipment kind from its best forged piece, the bonus product
 * and the power lying on the board. OnCreate copies the shared objects from the parent's hub, and
 * without a PlayerState the TotalValue methods do nothing. Weapon, shield and helm write their
 * results into that PlayerState, while pets pass theirs on through an event. BonusProduct reads
 * the stored `_totalRoot`, so RootValue has to run before TotalValue once a root has changed.
 */
#include "combat/PlayerWpState.h"

#include <cmath>
#include <exception>

#include "board/EquipPet.h"
#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "board/MouseEventEquip.h"
#include "board/ParentComponent.h"
#include "combat/CombatMath.h"
#include "combat/Generator.h"
#include "combat/Pet.h"
#include "combat/PlayerState.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace anvil {

void PlayerWpState::OnCreate() {
  if (GameObject* parent = gameObject().Parent()) {
    if (auto* hub = parent->GetComponent<ParentComponent>()) {
      _playerState = hub->_playerState;
      _generator = hub->_generator;
      _gameManager = hub->_gameManager;
    }
  }
  if (!_equipWeapon) _equipWeapon = gameObject().GetComponent<EquipWeapon>();
}

double PlayerWpState::BestPower() const { return _equipWeapon ? _equipWeapon->_maxMakeTearPower : 1.0; }

double PlayerWpState::BonusProduct() const {
  const double stageBonus = _generator ? _generator->_stageBonus : 0.0;
  return combat::BonusProduct(_totalRoot, _warriorBonus[0], _warriorBonus[1], _artifactBonus[0], stageBonus,
                              _combineBonus);
}

double PlayerWpState::BoardTerm(int k) {
  // The early return leaves `_totalEquipPower` as the last active slot set it.
  if (k < 0 || k > 2 || _artifactBonus[k] <= 0.0) return 0.0;
  double sum = 0.0;
  GameObject* folder = _gameManager && IsKind(_type) ? _gameManager->_tapForder[_type] : nullptr;
  if (folder) {
    for (size_t i = 0; i < folder->ChildCount(); ++i) {
      GameObject& child = folder->Child(i);
      if (!child.CompareTag("Equip")) continue;
      if (auto* piece = child.GetComponent<MouseEventEquip>()) sum += piece->power;
    }
  }
  // The best piece counts on its own through BestPower, so it is taken out here: pieces of 8, 4
  // and 4 with a best of 8 leave 8.
  _totalEquipPower = sum - BestPower();
  return combat::BoardTerm(_totalEquipPower, _artifactBonus[k]);
}

// Roots add up in the exponent: 3 and 2 give 2^5 = 32, and two zeros give the neutral 1.
void PlayerWpState::RootValue() { _totalRoot = std::pow(2.0, _wRoot[0] + _wRoot[1]); }

void PlayerWpState::ShowFigure(double value) {
  if (!_gameManager || !IsKind(_type)) return;
  _gameManager->ShowPowertext(false, _gameManager->_powerText[_type], value, _gameManager->_powerScaleAni[_type]);
}

void PlayerWpState::TotalValue() {
  if (!_playerState) return;
  const double term = BoardTerm(2);
  const auto totals = combat::WeaponFigures(BestPower(), BonusProduct(), term,
                                            _artifactBonus[1] + _playerState->_criticalDamage,
                                            _playerState->_warriorBuyCount);
  _playerState->_totalDamage = totals.damage;
  _playerState->_criTotalDamage = totals.critical;
  ShowFigure(totals.damage);
}

void PlayerSdState::TotalValue() {
  if (!_playerState) return;
  const auto totals =
      combat::ShieldFigures(BestPower(), BonusProduct(), BoardTerm(1), _playerState->_warriorBuyCount);
  _playerState->_hp = totals.hp;
  ShowFigure(totals.shown);
}

void PlayerHmState::TotalValue() {
  if (!_playerState) return;
  const auto totals = combat::HelmFigures(BestPower(), BonusProduct(), BoardTerm(2), _upGradeBonus, _artifactBonus[1],
                                          _playerState->_warriorBuyCount);
  _playerState->_lightningDmg = totals.lightning;
  _playerState->_criLightningDmg = totals.critical;
  ShowFigure(totals.lightning);
}

void PlayerPtState::OnCreate() {
  PlayerWpState::OnCreate();
  // Runs after the base method, which may only just have found `_equipWeapon`.
  if (!_equipPet) _equipPet = _equipWeapon;
}

void PlayerPtState::TotalValue() {
  if (!_playerState) return;
  const int bestTier = _equipPet ? _equipPet->_maxMakeTearLevel : 1;
  // With no warrior bought and the best tier still 1, no event goes out and the power text stays
  // as it is.
  if (_playerState->_warriorBuyCount == 0 && bestTier == 1) return;
  const double artifactPower = BoardTerm(1);
  const double bonus = BonusProduct() * (1.0 + _upGradeBonus / 100.0);
  // A pet that fails while the figures are handed round only misses this update; the others still get it.
  try {
    // Raised before the loop below, which reads the damage the pets compute from these two values.
    PetPowerEvent.Raise(artifactPower, bonus);
  } catch (const std::exception& e) {
    Log::Warning(std::string("a pet missed the power update: ") + e.what());
  }
  _defaultPower = artifactPower;
  _bonus = bonus;
  // The pets' figure on their power text: the damage of the strongest pet on the field.
  double best = 0.0;
  // Without a pet category or its folder the figure shown is 0.
  if (auto* pets = dynamic_cast<EquipPet*>(_equipPet); pets && pets->_petForder) {
    GameObject& field = *pets->_petForder;
    for (size_t i = 0; i < field.ChildCount(); ++i) {
      // Inactive pets are passed over, so one taken off the field cannot set the figure.
      if (const Pet* pet = field.Child(i).GetComponent<Pet>(); pet && field.Child(i).ActiveSelf()) {
        best = std::max(best, pet->_petDmg);
      }
    }
  }
  ShowFigure(best);
}

}  // namespace anvil
