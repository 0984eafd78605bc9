#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"

namespace anvil {

class GameManager;
class WarriorUpgrade;

// The number formatter every counter and price goes through. Each call also refreshes the upgrade
// badges, since almost every refresh of a price passes here.
class BigNumber : public Component {
 public:
  BigNumber() { SetPhases(0); }

  // The text of `data`: a whole number below 1000, else a mantissa with two decimals and a unit name.
  std::string ChangeBigNumber(double data);

  std::vector<WarriorUpgrade*> _warriorUpgrade;
  GameManager* _gameManager = nullptr;
  bool _mark_1 = false;
  bool _mark_2 = false;

 private:
  void RefreshBadges();
};

}  // namespace anvil
