#include "ui/OptionManager.h"

#include "platform/GameObject.h"

namespace anvil {

void OptionManager::SetOption() {
  for (size_t i = 0; i < _optionPanel.size(); ++i) {
    if (_optionPanel[i]) _optionPanel[i]->SetActive(i == 2);
  }
}

}  // namespace anvil
