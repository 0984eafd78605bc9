#pragma once
#include <cstdint>
#include <string>

namespace anvil::test {

// The start of a PNG file declaring w x h pixels (signature and header chunk, then zero bytes): enough for
// code that checks a picture by its header without decoding it.
inline std::string PngStart(std::uint32_t w, std::uint32_t h) {
  auto big = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  return std::string("\x89PNG\r\n\x1a\n", 8) + big(13) + "IHDR" + big(w) + big(h) + std::string("\x08\x06\x00\x00\x00", 5) +
         std::string(40, '\0');
}

}  // namespace anvil::test
