#include "combat/PlayerState.h"

#include <string>

#include "board/GameManager.h"
#include "board/ParentComponent.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/RectTransform.h"

namespace anvil {

void PlayerState::OnCreate() {
  if (GameObject* parent = gameObject().Parent()) {
    if (auto* hub = parent->GetComponent<ParentComponent>()) _gameManager = hub->_gameManager;
  }
}

int PlayerState::ClampWarrior(int id) {
  if (id >= 0 && id < WARRIOR_COUNT) return id;
  Log::Warning("warrior " + std::to_string(id) + " does not exist; using warrior 0");
  return 0;
}

void PlayerState::SetOriId(int id) {
  _oriId = ClampWarrior(id);
  _warriorBuy[_oriId] = true;
}

void PlayerState::CheckPriceBox() {
  for (GameObject* box : _priceBox) {
    if (box) box->SetActive(false);
  }
  if (_starBuffBox && _gameManager && _gameManager->_warriorPack) _starBuffBox->SetActive(true);
  const int selected = ClampWarrior(_selectWarrior);
  if (_warriorBuy[selected]) {
    if (_priceBox[0]) _priceBox[0]->SetActive(true);
  } else if (selected != 7) {
    if (_priceBox[1]) _priceBox[1]->SetActive(true);
  } else {
    if (_priceBox[2]) _priceBox[2]->SetActive(true);
    if (_starBuffBox) _starBuffBox->SetActive(false);
  }
}

void PlayerState::SetDefaultWarrior(bool buy, bool first) {
  if (!buy) {
    _oriId = ClampWarrior(_oriId);
    _warriorBuy[_oriId] = true;
    if (_warriorUpgradeBox[_oriId]) _warriorUpgradeBox[_oriId]->SetActive(false);
    return;
  }
  _warriorBuy[0] = true;
  _warriorBuy[1] = true;
  if (_warriorUpgradeBoxTotal) _warriorUpgradeBoxTotal->SetActive(false);
  CheckPriceBox();
  if (!first && _rect) _rect->SetOffsetMin({0.0f, -1200.0f});
}

}  // namespace anvil
