#pragma once
#include <algorithm>

namespace anvil {

// The four kinds of equipment. A kind's number indexes its tab, its category manager, its book page and
// its piece count everywhere in the game.
enum EquipKind : int { KIND_WEAPON = 0, KIND_SHIELD = 1, KIND_HELM = 2, KIND_PET = 3 };

// How many kinds there are.
inline constexpr int KIND_COUNT = 4;

// True for a kind number 0..3.
constexpr bool IsKind(int kind) { return kind >= 0 && kind < KIND_COUNT; }

// The nearest kind number: for code that must index with a number it did not check.
constexpr int ClampKind(int kind) { return std::clamp(kind, 0, KIND_COUNT - 1); }

}  // namespace anvil
