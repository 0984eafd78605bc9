#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

namespace anvil {

// Turns strings into pictures: DejaVu through SDL2_ttf when the font file can be opened, otherwise the
// small built-in bitmap font (logged once). Texts are wrapped at a width, aligned left, centre or right
// line by line, and may carry an outline in a second colour so they read on any background.
class TextRenderer {
 public:
  // The bold DejaVu face of the Debian package.
  static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  // Opens the font file (empty: kDefaultFont); a file that cannot be opened selects the bitmap font.
  explicit TextRenderer(std::string fontPath = {});
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // True when a TrueType font is in use, false for the built-in bitmap font.
  bool HasTrueType() const { return ttfReady_; }

  // What a text looks like.
  struct Style {
    int pixelSize = 16;
    SDL_Color fill{0, 0, 0, 255};
    SDL_Color outline{255, 255, 255, 0};  // alpha 0: no outline
    int outlinePixels = 0;
    int wrapPixels = 0;  // 0: no wrapping
    int align = 1;       // 0 left, 1 centre, 2 right
  };

  // Width in pixels of the widest word of the text at a size.
  int WidestWord(const std::string& text, int pixelSize);
  // The text as a new ARGB8888 surface (the caller frees it), or nullptr for an empty text.
  SDL_Surface* Render(const std::string& text, const Style& style);

 private:
  TTF_Font* Font(int pixelSize, int outline);
  std::vector<std::string> Wrap(const std::string& text, int pixelSize, int wrapPixels);
  int MeasureLine(const std::string& line, int pixelSize);
  SDL_Surface* RenderBitmap(const std::vector<std::string>& lines, const Style& style);

  std::string path_;
  bool ttfReady_ = false;
  bool ttfInitHere_ = false;
  std::map<std::pair<int, int>, TTF_Font*> fonts_;
};

}  // namespace anvil
