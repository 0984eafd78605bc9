#pragma once
#include <vector>

#include "board/EquipWeapon.h"
#include "platform/Math.h"

namespace anvil {

// The pet kind's category manager: besides the board pieces it keeps the combat pets beside the warrior,
// the best pieces of the pet tab (up to `_maxPutPetNum`).
class EquipPet : public EquipWeapon {
 public:
  // Rebuilds the combat pets when the best pet pieces changed; with `maxTear` the best one appears later.
  void CheckFieldLevel(bool maxTear);
  // Opens the new-equipment popup for the pet of tier `level`.
  void CheckPet(int level);
  void LoadEquip(const SaveData& data) override;
  void FirstLoad() override;

  GameObject* _petForder = nullptr;
  std::vector<Vec2> _petGroundPos;
  std::vector<Vec2> _petSkyPos;
  std::vector<PrefabRef> _pets;
  std::vector<std::string> _petImages;
  // How many pets the strip takes, given by the pet upgrade row.
  void SetMaxPutPetNum(int pets) { _maxPutPetNum = pets; }
  int _maxPutPetNum = 3;
  int _petGroundNum = 0;
  int _petSkyNum = 0;
  Vec2 _objScalePet{1.0f, 1.0f};
  float waitCheckCoroutineTime = 0.25f;
  float changePlayerEquipTime = 0.5f;

 protected:
  void AfterForge() override;
  void AfterResult(int tier, GameObject& piece) override;
  Routine ChangePlayerEquip(std::string sprite) override;

 private:
  GameObject* PlacePet(int tier, int posNum);
};

}  // namespace anvil
