#pragma once
#include "app/session/GameSession.h"
#include "platform/Math.h"

namespace anvil {

// The finger of the programs that play without a window. Each gesture queues its touches and runs the
// frames that route them, so the game has seen the whole gesture when the call returns.

// Frames a tap runs: down and a frame, up and a frame.
inline constexpr int TAP_FRAMES = 2;
// Moves of a drag, one frame each, over a tenth of a second.
inline constexpr int DRAG_MOVES = 6;
// Frames a drag runs: down and a frame, the moves, up and a frame.
inline constexpr int DRAG_FRAMES = DRAG_MOVES + 2;

// A finger down at a world point, a frame, up at the same point, a frame.
void FingerTap(GameSession& game, Vec2 at);
// A finger down at `from`, a frame, gliding to `to` in equal moves of a frame each, up at `to`, a frame.
void FingerDrag(GameSession& game, Vec2 from, Vec2 to);

}  // namespace anvil
