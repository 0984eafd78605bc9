/*
 * Plays gestures by queueing one touch phase and running a frame before the next, so no two phases
 * share a frame.
 */
#include "app/session/Finger.h"

namespace anvil {

void FingerTap(GameSession& game, Vec2 at) {
  TouchInput& touch = game.GetEngine().Touch();
  touch.Down(at);
  game.Frames(1);
  touch.Up(at);
  game.Frames(1);
}

void FingerDrag(GameSession& game, Vec2 from, Vec2 to) {
  TouchInput& touch = game.GetEngine().Touch();
  touch.Down(from);
  game.Frames(1);
  for (int i = 1; i <= DRAG_MOVES; ++i) {
    // With 6 moves `t` goes from 1/6 to 1; the cast prevents an integer division.
    const float t = static_cast<float>(i) / DRAG_MOVES;
    touch.Move(from + (to - from) * t);
    game.Frames(1);
  }
  touch.Up(to);
  game.Frames(1);
}

}  // namespace anvil
