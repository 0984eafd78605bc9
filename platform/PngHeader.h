#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace anvil {

// The width and height a PNG file declares in its header, in pixels.
struct PngSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// Reads the size from the signature and the first (IHDR) chunk of a PNG file's bytes, without decoding
// anything; nullopt when the bytes do not start like a PNG file. Lets a picture be refused by its size
// before the decoder allocates for it.
std::optional<PngSize> ReadPngSize(std::string_view bytes);

}  // namespace anvil
