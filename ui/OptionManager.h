#pragma once
#include <array>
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
  std::array<GameObject*, 2> _music{};  // [0] the music, [1] the sound effects: active while switched on
  std::array<bool, 3> _xBtnOn{};        // switched off: [0] music, [1] sound effects, [2] notifications
};

}  // namespace anvil
