/*
 * Waits once per enable, then tells the player state to end the crazy attack.
 */
#include "combat/CrazyMode.h"

#include "combat/PlayerState.h"

namespace anvil {

void CrazyMode::OnEnable() { StartRoutine(WaitAndEnd()); }

Routine CrazyMode::WaitAndEnd() {
  co_await Wait(_crazyDefaultTime);
  if (_playerState) _playerState->CrazyAttackEnd();
}

}  // namespace anvil
