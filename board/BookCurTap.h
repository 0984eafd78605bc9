#pragma once
#include "platform/Component.h"

namespace anvil {

class ClickPannel;
class GameManager;

// Sits on the book panel: each time the book opens it turns to the page of the tab the board shows.
class BookCurTap : public Component {
 public:
  BookCurTap() { SetPhases(0); }

  GameManager* _gameManager = nullptr;
  ClickPannel* _clickPannel = nullptr;

 protected:
  void OnEnable() override;
};

}  // namespace anvil
