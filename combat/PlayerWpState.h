#pragma once
#include <array>

#include "board/EquipKind.h"
#include "platform/Component.h"
#include "platform/Event.h"

namespace anvil {

class EquipWeapon;
class GameManager;
class Generator;
class PlayerState;
class WarriorUpgrade;

// The stat figure of one equipment kind: the warrior's damage from the weapon (this class), hit points from
// the shield, lightning from the helm, pet power from the pets (the subclasses). Recomputed when the best
// piece, the stage bonus or an upgrade feeding it changes, then shown on the kind's power text.
class PlayerWpState : public Component {
 public:
  PlayerWpState() { SetPhases(0); }

  // Recomputes the kind's figure; called after a new best piece, a stage-bonus change and by the rows
  // and artifacts that feed it.
  virtual void TotalValue();
  // Recomputes `_totalRoot` from the roots of the two warrior-level rows; called by those rows and at load.
  virtual void RootValue();

  // The product B of every percent bonus of this kind's figure.
  double BonusProduct() const;
  // Power of the best piece forged in this kind (1 without a category manager).
  double BestPower() const;
  // The board artifact's term for artifact slot `k` (0 when that slot's bonus is 0); stores the board power
  // beyond the best piece in `_totalEquipPower`.
  double BoardTerm(int k);

  // What the warrior level rows (slot 0 the row, 1 its faster twin) give this kind: the root and the bonus.
  void SetRoot(size_t slot, int root) { _wRoot.at(slot) = root; }
  void SetWarriorBonus(size_t slot, double percent) { _warriorBonus.at(slot) = percent; }
  // What the artifacts give: a bonus per artifact slot, and the mark of a board artifact bought.
  void SetArtifactBonus(size_t slot, double percent) { _artifactBonus.at(slot) = percent; }
  void MarkArtifact() { _artifact = true; }
  // What the kind's upgrade row gives.
  void SetUpgradeBonus(int percent) { _upGradeBonus = percent; }

  PlayerState* _playerState = nullptr;
  Generator* _generator = nullptr;
  GameManager* _gameManager = nullptr;
  EquipWeapon* _equipWeapon = nullptr;
  std::array<WarriorUpgrade*, 2> _wUpgrade{};
  // Roots of the warrior level row and its faster twin, written by those rows.
  std::array<int, 2> _wRoot{};
  std::array<double, 2> _warriorBonus{};
  double _totalRoot = 1.0;
  double _totalEquipPower = 0.0;
  double _combineBonus = 0.0;
  std::array<double, 3> _artifactBonus{};
  int _upGradeBonus = 0;
  int _type = KIND_WEAPON;
  bool _artifact = false;
  bool _load = false;

 protected:
  void OnCreate() override;
  // Shows the figure on the kind's power text without the coin sound.
  void ShowFigure(double value);
};

// The shield's figure: the warrior's hit points.
class PlayerSdState : public PlayerWpState {
 public:
  PlayerSdState() { _type = KIND_SHIELD; }
  void TotalValue() override;
};

// The helm's figure: the damage of a lightning strike and of the critical-lightning skill.
class PlayerHmState : public PlayerWpState {
 public:
  PlayerHmState() { _type = KIND_HELM; }
  void TotalValue() override;
};

// The pets' figure: the board artifact power and the bonus product, handed to every combat pet.
class PlayerPtState : public PlayerWpState {
 public:
  // Raised with the artifact power and the bonus product; each combat pet computes its damage from them.
  static inline Event<double, double> PetPowerEvent;

  PlayerPtState() { _type = KIND_PET; }
  void TotalValue() override;

  EquipWeapon* _equipPet = nullptr;
  double _defaultPower = 0.0;
  double _bonus = 1.0;

 protected:
  void OnCreate() override;
};

}  // namespace anvil
