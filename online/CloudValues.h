#pragma once
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ParseNumber.h"

namespace anvil {

// The float form of the cloud payload: the shortest decimal text that reads back as the same float.
inline std::string CloudFloatText(float value) { return ShortestText(value); }

// A float of the cloud payload; nullopt for any other text, infinities and not-a-number included.
inline std::optional<float> ParseCloudFloat(std::string_view text) {
  const auto value = ParseNumber<float>(text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

}  // namespace anvil
