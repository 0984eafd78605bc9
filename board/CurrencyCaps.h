#pragma once

namespace anvil {

// The highest amounts of the two currencies: 9.9999 × 10^302 coins (stored as the double
// 9.999900000000007e302) and 999,990,000 diamonds. The coin cap also bounds every big figure of the fight
// (monster hit points, coins per kill, boss damage), so that none of them can grow past a finite number.
inline constexpr double COIN_CAP = 9.999900000000007e302;
inline constexpr double DIAMOND_CAP = 999990000.0;

}  // namespace anvil
