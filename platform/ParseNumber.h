#pragma once
#include <charconv>
#include <optional>
#include <string_view>
#include <type_traits>

#include "platform/NumberText.h"

namespace anvil {

// Reads a number that fills the whole text (no sign "+", no spaces, nothing after it): an integer type in
// decimal or a floating type in the general format. Nullopt when the text holds anything else or the
// number does not fit in T.
template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
  if constexpr (std::is_same_v<T, double>) {
    return ParseDouble(text);
  } else if constexpr (std::is_same_v<T, float>) {
    return ParseFloat(text);
  } else {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
  }
}

}  // namespace anvil
