#pragma once
#include <cstdint>
#include <string>

namespace anvil {

// A small built-in 5 x 7 font, used when no font file can be found: letters (lower case drawn as upper
// case), digits and common punctuation; other characters show as a box.
class BitmapFont {
 public:
  static constexpr int kGlyphWidth = 5;
  static constexpr int kGlyphHeight = 7;

  // The rows of a character's glyph, the top row first, bit 4 the leftmost pixel.
  static const uint8_t* Glyph(char c);
  // Width in glyph pixels of a line of text (one pixel of space between letters).
  static int LineWidth(const std::string& text);
};

}  // namespace anvil
