#pragma once
#include "upgrades/WarriorUpgrade_Int.h"

namespace anvil {

class EquipPet;
class EquipWeapon;

// The lowest tier the anvil forges in one kind. Raising it clears the kind's weaker pieces from the board
// (and, for pets, from the field), and reaching a tier never forged before counts as a new best piece.
class Upgrade_InitTearUp : public WarriorUpgrade_Int {
 public:
  // Diamonds per level and the highest price; level 0 to 1 is free.
  static constexpr double PRICE_STEP = 50.0;
  static constexpr double PRICE_MAX = 300.0;
  // Where the piece of a new best tier appears, in world units.
  static constexpr Vec2 NEW_PIECE_AT{0.0f, -2.5f};

  void PriceCalculate() override;
  // On purchase: the forge tier, the new best piece, the weaker pieces cleared.
  void Upgrade(bool load) override;
  // The level, its texts and the forge tier; the board is not touched.
  void Load(const SaveData& saveData) override;

  EquipPet* _equipPet = nullptr;
  EquipWeapon* _equipWeapon = nullptr;
  int _typeNum = 0;

 private:
  // The forge tier of the level (the first tier at levels 0 and 1).
  int Tier() const { return _curLevel < 1 ? 1 : _curLevel; }
  void AnnounceNewBest(int tier);
  void ClearBelow(int tier);
};

}  // namespace anvil
