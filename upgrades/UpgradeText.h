#pragma once
#include <string>

namespace anvil {

// A figure with at most `decimals` decimals and no trailing zeros ("12.5", "3", "0.05"), rounded half away
// from zero; the form of the rows' current and next figures. "-0" is written "0".
std::string DecimalText(double value, int decimals);

}  // namespace anvil
