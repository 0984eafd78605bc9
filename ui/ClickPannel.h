#pragma once
#include <vector>

#include "platform/Component.h"

namespace anvil {

class GameObject;

// Switches a group of panels like tabs: one panel shown, the others hidden.
class ClickPannel : public Component {
 public:
  ClickPannel() { SetPhases(0); }

  // Hides every panel and shows every tab image, then shows panel `num` and hides its image.
  void ClickPanelBtn(int num);
  // Hides every panel and shows panel `num`.
  void OptionClickPanelBtn(int num);

  std::vector<GameObject*> _panels;
  std::vector<GameObject*> _images;
  GameObject* _backBtn = nullptr;
};

}  // namespace anvil
