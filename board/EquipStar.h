#pragma once
#include <array>

#include "board/EquipKind.h"
#include "board/EquipWeapon.h"

namespace anvil {

class SaveLoadData;
class StarTable;

// The star maker: creates stars, turns two merged stars into a piece drawn from the star table, and opens
// goblin bags. Its first template is the star.
class EquipStar : public EquipWeapon {
 public:
  // Makes a star on tab `kind`; `skill` 1 shows the make-star effect, 2 the combine-star effect, 0 neither.
  void CreateDefultEquip(int kind, int skill);
  // Two stars merged: both go, a piece of a tier drawn from the star table comes.
  void DeleteObject(int kind, int lv, GameObject* obj, GameObject* colObj, float x, float y, bool autoMerge) override;
  // Opens a goblin bag into a piece of its tier.
  void ClickGoblineBag(int kind, int tier, GameObject* bag, float x, float y);

  const StarTable* _starTable = nullptr;
  std::array<WeaponBook*, KIND_COUNT> _wBook{};
  std::array<EquipWeapon*, KIND_COUNT> _equipWeapon{};
  std::array<int, 2> _bonusStar{};
  SaveLoadData* _saveLoadData = nullptr;

 protected:
  void OnCreate() override;
  void OnEnable() override {}

 private:
  void LandStar(const Landing& landing) override;
  Routine SoundYeah();
};

}  // namespace anvil
