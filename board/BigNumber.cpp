#include "board/BigNumber.h"

#include <string_view>

#include "board/BigNumberText.h"
#include "board/GameManager.h"
#include "platform/GameObject.h"
#include "upgrades/WarriorUpgrade.h"

namespace anvil {
namespace {

// A save name compared character by character: this runs for every row on every number written.
bool SameName(const std::string& name, std::string_view page) {
  if (name.size() != page.size()) return false;
  for (size_t i = 0; i < page.size(); ++i) {
    if (name[i] != page[i]) return false;
  }
  return true;
}

}  // namespace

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
    // Once both pages have an affordable row, the names need not be compared any more.
    if (upgrade->_isMark && !upgrade->_isMax && !(_mark_1 && _mark_2)) {
      if (SameName(upgrade->_saveName, "Up")) _mark_1 = true;
      if (SameName(upgrade->_saveName, "WUp")) _mark_2 = true;
    }
  }
  if (_warriorUpgrade.empty() || !_gameManager) return;
  if (GameObject* special = _gameManager->_specailMark) special->SetActive(_gameManager->Diamond() > 1000);
  if (GameObject* mark = _gameManager->_fatherMark_1) mark->SetActive(_mark_1);
  if (GameObject* mark = _gameManager->_fatherMark_2) mark->SetActive(_mark_2);
}

}  // namespace anvil
