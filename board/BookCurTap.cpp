/*
 * Hands the board's current tab to the page switcher on every enable.
 */
#include "board/BookCurTap.h"

#include "board/GameManager.h"
#include "ui/ClickPannel.h"

namespace anvil {

void BookCurTap::OnEnable() {
  if (_gameManager && _clickPannel) _clickPannel->ClickPanelBtn(_gameManager->_curTap);
}

}  // namespace anvil
