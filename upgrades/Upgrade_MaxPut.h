#pragma once
#include "upgrades/WarriorUpgrade_Int.h"

namespace anvil {

// How many pieces a tab holds, `_initData` + level, and the pocket columns opened to hold them.
class Upgrade_MaxPut : public WarriorUpgrade_MakeMax {
 public:
  void PriceCalculate() override;
  void Upgrade(bool load) override;
  void Save() override;
  void Load(const SaveData& saveData) override;
  void OrvikSave(const SaveData& saveData, CloudDictionary& dic) override;
  void OrvikLoad(const CloudDictionary& dic) override;
  // Shows the open pocket columns (nothing to show with one).
  void CheckPocketCount();
  // The pocket columns the scene has.
  int Pockets() const;
  // A pocket count within 1..Pockets(); one outside is logged and brought inside.
  int ClampPockets(int count, std::string_view from) const;

  int _pocketCount = 1;
  int _pocketPutNum = 10;

 private:
  static constexpr const char* POCKET_TAG = "BCN";
};

}  // namespace anvil
