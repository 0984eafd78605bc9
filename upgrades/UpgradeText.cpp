/*
 * Rounds a figure on a decimal scale, prints it with fixed decimals and trims the tail, with words
 * for NaN and the infinities.
 */
#include "upgrades/UpgradeText.h"

#include <cmath>
#include <cstdio>

namespace anvil {

std::string DecimalText(double value, int decimals) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  const double scale = std::pow(10.0, decimals);
  const double scaled = std::round(value * scale);
  if (scaled == 0.0) return "0";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, scaled / scale);
  std::string text = buffer;
  // Without a point the zeros are part of the number: at 0 decimals, "10" must not become "1".
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return text;
}

}  // namespace anvil
