/*
 * Moves the side buttons between marker objects; the left group's position doubles as the hidden
 * flag, so no separate state is kept.
 */
#include "combat/ClickPlayer.h"

#include "platform/GameObject.h"

namespace anvil {

void ClickPlayer::OnTouchUp(Vec2) { ClickPlayerBtn(); }

bool ClickPlayer::Hidden() const {
  // Exact comparison works because ClickHide copies this very position.
  return _leftBtns && _leftMovePos && _leftBtns->Position() == _leftMovePos->Position();
}

void ClickPlayer::ClickPlayerBtn() {
  if (Hidden()) {
    ClickShow();
    return;
  }
  ClickHide();
  if (gameObject().ActiveInHierarchy()) StartRoutine(ShowLater());
}

Routine ClickPlayer::ShowLater() {
  co_await Wait(delay);
  // Checked again after the wait, since a tap may have shown the buttons meanwhile.
  if (Hidden()) ClickShow();
}

void ClickPlayer::ClickShow() {
  if (!_oriPos) return;
  if (_rightBtns[1]) _rightBtns[1]->SetPosition(_oriPos->Position());
  if (_leftBtns) _leftBtns->SetPosition(_oriPos->Position());
}

void ClickPlayer::ClickHide() {
  if (_rightBtns[1] && _rightMovePos) _rightBtns[1]->SetPosition(_rightMovePos->Position());
  if (_leftBtns && _leftMovePos) _leftBtns->SetPosition(_leftMovePos->Position());
}

}  // namespace anvil
