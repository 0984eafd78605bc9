#pragma once
#include <vector>

#include "platform/Component.h"

namespace anvil {

class GameObject;

// The option screen and its sub-panels.
class OptionManager : public Component {
 public:
  OptionManager() { SetPhases(0); }

  // Restores the option screen: shows option panel 2 and hides 0 and 1.
  void SetOption();

  std::vector<GameObject*> _optionPanel;
};

}  // namespace anvil
