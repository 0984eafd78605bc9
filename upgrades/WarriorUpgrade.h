#pragma once
#include <string>

#include "platform/Component.h"

namespace anvil {

class GameManager;

// One buyable level-up row: a save key, a level, a price in coins or diamonds and the badge that shows
// the row is affordable. The catalogue of rows derives from it.
class WarriorUpgrade : public Component {
 public:
  WarriorUpgrade() { SetPhases(0); }

  // Recomputes whether the row can be bought now (its badge).
  virtual void CheckUpMark();

  GameManager* _gameManager = nullptr;
  std::string saveName;
  int level = 0;
  int maxLevel = 0;
  double price = 0.0;
  bool isDiamond = false;
  bool isMark = false;
  bool isMax = false;
};

}  // namespace anvil
