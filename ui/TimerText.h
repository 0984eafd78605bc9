#pragma once
#include <cmath>
#include <cstdio>
#include <string>

namespace anvil {

// A countdown as "MM:SS": the whole minutes and the seconds left over, both as two digits (a time below
// zero shows "00:00"). Used by every timer text of the game.
inline std::string MinutesSecondsText(double seconds) {
  const int minutes = seconds > 0.0 ? static_cast<int>(std::floor(seconds / 60.0)) : 0;
  const int rest = seconds > 0.0 ? static_cast<int>(seconds) % 60 : 0;
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d", minutes, rest);
  return buffer;
}

}  // namespace anvil
