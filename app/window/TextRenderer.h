#pragma once
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

namespace anvil {

// Turns strings into pictures: DejaVu through SDL2_ttf when the font file can be opened, otherwise the
// small built-in bitmap font (logged once). A character the main font lacks (Hangul, kana, Chinese, Thai)
// is drawn in the first fallback font that has it. Texts are wrapped at a width (between words, and
// between the characters of scripts written without spaces), aligned left, centre or right line by line,
// and may carry an outline in a second colour so they read on any background.
class TextRenderer {
 public:
  // The bold DejaVu face of the Debian package.
  static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  // The fallback faces, in the order they are asked: Chinese, Japanese and Korean, then Thai.
  static constexpr const char* kFallbackFonts[] = {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                                                   "/usr/share/fonts/truetype/tlwg/Loma-Bold.ttf"};

  // Opens the font file (empty: kDefaultFont) and the fallback files that exist (empty list: the
  // defaults above); a main font that cannot be opened selects the bitmap font.
  explicit TextRenderer(std::string fontPath = {}, std::vector<std::string> fallbackPaths = {});
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // True when a TrueType font is in use, false for the built-in bitmap font.
  bool HasTrueType() const { return ttfReady_; }
  // The number of fonts open: the main one and the fallbacks found.
  int FaceCount() const { return static_cast<int>(paths_.size()); }
  // The font that draws a character: 0 the main font, 1.. the fallbacks in order; 0 when none has it.
  int FaceFor(char32_t character);

  // What a text looks like.
  struct Style {
    int pixelSize = 16;
    SDL_Color fill{0, 0, 0, 255};
    SDL_Color outline{255, 255, 255, 0};  // alpha 0: no outline
    int outlinePixels = 0;
    int wrapPixels = 0;  // 0: no wrapping
    int align = 1;       // 0 left, 1 centre, 2 right
  };

  // Width in pixels of the widest piece of the text that cannot be broken, at a size.
  int WidestWord(const std::string& text, int pixelSize);
  // The size to letter a text at in a box `room` pixels wide, as a person would letter a small button: a
  // word wider than the box is set smaller until it fits, and so is a label without spaces (a word of a
  // script written without them, "ショップ") that fits on one line at 60% of its size or more, rather than
  // breaking between its characters. Longer texts keep their size and wrap.
  int FittedSize(const std::string& text, int pixelSize, int room);
  // The text as a new ARGB8888 surface (the caller frees it), or nullptr for an empty text.
  SDL_Surface* Render(const std::string& text, const Style& style);

 private:
  // A stretch of a line drawn in one font.
  struct Run {
    int face;
    std::string text;
  };
  TTF_Font* Font(int face, int pixelSize, int outline);
  std::vector<Run> Runs(const std::string& line);
  std::vector<std::string> Wrap(const std::string& text, int pixelSize, int wrapPixels);
  int MeasureLine(const std::string& line, int pixelSize);
  SDL_Surface* RenderBitmap(const std::vector<std::string>& lines, const Style& style);

  std::vector<std::string> paths_;  // [0] the main font, then the fallbacks that opened
  bool ttfReady_ = false;
  bool ttfInitHere_ = false;
  bool emboldenFallback_ = false;
  std::map<std::tuple<int, int, int>, TTF_Font*> fonts_;
  std::map<char32_t, int> faceOf_;
};

}  // namespace anvil
