#include "upgrades/WarriorUpgrade.h"

#include "board/GameManager.h"

namespace anvil {

void WarriorUpgrade::CheckUpMark() {
  isMax = maxLevel > 0 && level >= maxLevel;
  if (!_gameManager) {
    isMark = false;
    return;
  }
  const double money = isDiamond ? _gameManager->Diamond() : _gameManager->Coin();
  isMark = !isMax && money >= price;
}

}  // namespace anvil
