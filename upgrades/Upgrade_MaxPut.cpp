/*
 * Raises the number of pieces a tab may hold and opens pocket columns until they can hold that
 * many. The pocket count is stored under its own tag beside the level, and values from the save or
 * the cloud are clamped to the columns the scene has. Within this code the count in memory only
 * grows.
 */
#include "upgrades/Upgrade_MaxPut.h"

#include "board/GameManager.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/UiText.h"

namespace anvil {

void Upgrade_MaxPut::PriceCalculate() { _price = GrowthPrice(10.0, _curLevel); }

int Upgrade_MaxPut::Pockets() const {
  // At least 1 even with no columns, so the range 1..Pockets() is never empty.
  return _gameManager ? std::max(1, static_cast<int>(_gameManager->_pocketCol.size())) : 1;
}

int Upgrade_MaxPut::ClampPockets(int count, std::string_view from) const {
  const int top = Pockets();
  if (count >= 1 && count <= top) return count;
  const int clamped = count < 1 ? 1 : top;
  Log::Warning("pocket count " + std::to_string(count) + " from " + std::string(from) + " is outside 1.." +
               std::to_string(top) + "; " + std::to_string(clamped) + " is used");
  return clamped;
}

void Upgrade_MaxPut::Upgrade(bool) {
  if (!_gameManager) return;
  _gameManager->SetMaxPutNum(_initData + _curLevel);
  for (Text* text : _gameManager->_maxPutNumText) {
    if (text) text->SetText(std::to_string(_gameManager->_maxPutNum));
  }
  bool opened = false;
  // With 10 pieces per pocket and a maximum of 25, one pocket grows to three, since 2 × 10 is
  // still short. The loop also stops at the last column, even if the maximum is not covered.
  while (_pocketCount * _pocketPutNum < _gameManager->_maxPutNum && _pocketCount < Pockets()) {
    ++_pocketCount;
    opened = true;
  }
  if (opened) CheckPocketCount();
}

void Upgrade_MaxPut::CheckPocketCount() {
  if (!_gameManager || _pocketCount <= 1) return;
  for (size_t i = 0; i < _gameManager->_pocketCol.size(); ++i) {
    SetActiveIf(_gameManager->_pocketCol[i], static_cast<int>(i) < _pocketCount);
  }
  SetActiveIf(_gameManager->_pocketBack, true);
}

void Upgrade_MaxPut::Save() {
  WarriorUpgrade::Save();
  SaveTag(POCKET_TAG, _pocketCount);
}

void Upgrade_MaxPut::Load(const SaveData& saveData) {
  WarriorUpgrade::Load(saveData);
  if (const auto count = saveData.GetInt(POCKET_TAG)) {
    // The base Load may already have opened pockets through Upgrade, so the larger count wins and
    // a smaller saved one cannot close them.
    _pocketCount = std::max(_pocketCount, ClampPockets(*count, "the save"));
  }
  CheckPocketCount();
}

void Upgrade_MaxPut::OrvikSave(const SaveData& saveData, CloudDictionary& dic) {
  WarriorUpgrade::OrvikSave(saveData, dic);
  // The tag in the save only decides whether the key is sent; the value comes from memory.
  if (saveData.Exists(POCKET_TAG)) dic[POCKET_TAG] = std::to_string(_pocketCount);
}

void Upgrade_MaxPut::OrvikLoad(const CloudDictionary& dic) {
  WarriorUpgrade::OrvikLoad(dic);
  if (const auto count = CloudInt(dic, POCKET_TAG)) SaveTag(POCKET_TAG, ClampPockets(*count, "the cloud"));
}

}  // namespace anvil
