/*
 * Checks the fixed start of a PNG file and reads its two size fields.
 */
#include "platform/PngHeader.h"

namespace anvil {
namespace {

uint32_t BigEndian32(std::string_view bytes, size_t at) {
  uint32_t v = 0;
  // The cast keeps bytes from 0x80 up from being sign-extended; 00 00 08 00 gives 2048.
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

}  // namespace

std::optional<PngSize> ReadPngSize(std::string_view bytes) {
  // Signature (8 bytes), then the IHDR chunk: length 13, type, width, height, ...
  constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  // 24 bytes reach just past the height, which starts at offset 20.
  if (bytes.size() < 24 || bytes.substr(0, 8) != kSignature) return std::nullopt;
  if (BigEndian32(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") return std::nullopt;
  PngSize size{BigEndian32(bytes, 16), BigEndian32(bytes, 20)};
  if (size.width == 0 || size.height == 0) return std::nullopt;
  return size;
}

}  // namespace anvil
