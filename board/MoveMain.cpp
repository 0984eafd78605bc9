/*
 * Passes each enable and disable of its object on to ClickPlayer, if set.
 */
#include "board/MoveMain.h"

#include "combat/ClickPlayer.h"

namespace anvil {

void MoveMain::OnEnable() {
  if (_clickPlayer) _clickPlayer->ClickShow();
}

void MoveMain::OnDisable() {
  if (_clickPlayer) _clickPlayer->ClickHide();
}

}  // namespace anvil
