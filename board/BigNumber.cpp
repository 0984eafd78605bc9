#include "board/BigNumber.h"

#include "board/BigNumberText.h"
#include "board/GameManager.h"
#include "platform/GameObject.h"
#include "upgrades/WarriorUpgrade.h"

namespace anvil {

std::string BigNumber::ChangeBigNumber(double data) {
  RefreshBadges();
  return FormatBigNumber(data);
}

void BigNumber::RefreshBadges() {
  _mark_1 = false;
  _mark_2 = false;
  for (WarriorUpgrade* upgrade : _warriorUpgrade) {
    if (!upgrade) continue;
    upgrade->CheckUpMark();
    if (upgrade->_isMark && !upgrade->_isMax) {
      if (upgrade->_saveName == "Up") _mark_1 = true;
      if (upgrade->_saveName == "WUp") _mark_2 = true;
    }
  }
  if (_warriorUpgrade.empty() || !_gameManager) return;
  if (GameObject* special = _gameManager->_specailMark) special->SetActive(_gameManager->Diamond() > 1000);
  if (GameObject* mark = _gameManager->_fatherMark_1) mark->SetActive(_mark_1);
  if (GameObject* mark = _gameManager->_fatherMark_2) mark->SetActive(_mark_2);
}

}  // namespace anvil
