/*
 * Turns UTF-8 text into a new ARGB surface, wrapped, aligned and optionally outlined. Render has
 * Wrap cut the text into lines, splits each line into runs that share a font face, and sets the
 * runs side by side on one baseline. A face number is an index into the font paths, with the main
 * font at 0, and opened fonts are shared through one cache by measuring and drawing. When the font
 * library or the main font cannot be opened, measuring and drawing both switch to the bitmap font,
 * so sizes still match what is drawn.
 */
#include "app/window/TextRenderer.h"

#include <algorithm>

#include "app/window/BitmapFont.h"
#include "platform/Log.h"

namespace anvil {
namespace {

// The next character of a UTF-8 text from `i`, which moves past it; a broken byte stands for itself.
char32_t NextCharacter(const std::string& text, size_t& i) {
  // The caller must pass an index inside the text. The result always moves on by at least one
  // byte, so loops over broken text still end.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  int extra = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : 0;
  // A sequence cut off by the end of the text is treated as a single broken byte, which keeps the
  // reads below in range.
  if (extra > 0 && i + static_cast<size_t>(extra) >= text.size()) extra = 0;
  // The mask keeps the payload bits of the lead byte: five, four or three for one, two or three
  // further bytes. The bytes e0 b8 81 give 0, then 0x38, then 0x0e01.
  char32_t c = extra == 0 ? lead : lead & (0x3f >> extra);
  for (int k = 1; k <= extra; ++k) {
    // Only the lead byte is used up here, so the byte that broke the sequence is read afresh as
    // the next character.
    if ((byte(i + static_cast<size_t>(k)) & 0xc0) != 0x80) {
      extra = 0;
      c = lead;
      break;
    }
    c = (c << 6) | (byte(i + static_cast<size_t>(k)) & 0x3f);
  }
  i += static_cast<size_t>(extra) + 1;
  return c;
}

bool IsThai(char32_t c) { return c >= 0x0e00 && c <= 0x0e7f; }
// Thai marks and vowels that belong to the consonant before them.
bool IsThaiFollower(char32_t c) {
  return c == 0x0e30 || c == 0x0e31 || (c >= 0x0e32 && c <= 0x0e3a) || c == 0x0e45 || (c >= 0x0e47 && c <= 0x0e4e);
}
// Thai vowels written before the consonant they follow in speech.
bool IsThaiLeader(char32_t c) { return c >= 0x0e40 && c <= 0x0e44; }
// Chinese characters, kana and the full-width forms: written without spaces, a line may break between any two.
bool IsIdeographic(char32_t c) {
  return (c >= 0x2e80 && c <= 0x303f) || (c >= 0x3040 && c <= 0x30ff) || (c >= 0x3400 && c <= 0x4dbf) ||
         (c >= 0x4e00 && c <= 0x9fff) || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xff00 && c <= 0xffef);
}
// Marks that never begin a line.
bool NoBreakBefore(char32_t c) {
  switch (c) {
    case 0x3001: case 0x3002: case 0x300d: case 0x300f: case 0x30fc: case 0xff01: case 0xff09: case 0xff0c:
    case 0xff0e: case 0xff1a: case 0xff1f: case '.': case ',': case '!': case '?': case ':': case ';': case ')':
      return true;
    default:
      return false;
  }
}
// Marks that never end a line.
bool NoBreakAfter(char32_t c) { return c == 0x300c || c == 0x300e || c == 0xff08 || c == '('; }

// True when a line may break between two characters of one word.
bool BreakBetween(char32_t before, char32_t after) {
  // This test has to come first: marks such as 0x3001 also lie in the ideographic ranges and would
  // be allowed a break by the next line.
  if (NoBreakBefore(after) || NoBreakAfter(before)) return false;
  if (IsIdeographic(before) || IsIdeographic(after)) return true;
  // This goes by the letters alone, without a dictionary, so a Thai word may be split between
  // syllables. Thai next to Latin letters is not split.
  if (IsThai(after) && IsThai(before)) return !IsThaiFollower(after) && !IsThaiLeader(before);
  return false;
}

// True when the face is a bold one by its style name.
bool IsBold(TTF_Font* font) {
  const char* style = TTF_FontFaceStyleName(font);
  return style && std::string(style).find("Bold") != std::string::npos;
}

// A piece of a paragraph that is never broken, and whether a space stands before it.
struct Piece {
  std::string text;
  bool spaceBefore;
};

// Spaces end a piece and are not stored, so several in a row count as one, and those at either end
// of the paragraph vanish. Joining the pieces again therefore need not give back the same text.
std::vector<Piece> Pieces(const std::string& paragraph) {
  std::vector<Piece> pieces;
  bool space = false;
  bool open = false;
  char32_t previous = 0;
  for (size_t i = 0; i < paragraph.size();) {
    const size_t start = i;
    const char32_t c = NextCharacter(paragraph, i);
    if (c == ' ') {
      space = true;
      open = false;
      continue;
    }
    if (!open || BreakBetween(previous, c)) {
      pieces.push_back({{}, space && !pieces.empty()});
      open = true;
      space = false;
    }
    // The original bytes are copied rather than the decoded character, so broken input passes
    // through unchanged.
    pieces.back().text.append(paragraph, start, i - start);
    previous = c;
  }
  return pieces;
}

}  // namespace

TextRenderer::TextRenderer(std::string fontPath, std::vector<std::string> fallbackPaths) {
  paths_.push_back(fontPath.empty() ? kDefaultFont : std::move(fontPath));
  // The library is shut down in the destructor only if it was started here; otherwise it belongs
  // to whoever started it.
  if (!TTF_WasInit()) {
    if (TTF_Init() != 0) {
      Log::Warning(std::string("the font library did not start (") + TTF_GetError() + "): using the built-in bitmap font");
      return;
    }
    ttfInitHere_ = true;
  }
  if (TTF_Font* probe = TTF_OpenFont(paths_[0].c_str(), 16)) {
    // The probe stays in the cache as the main face at size 16, where FaceFor finds it again.
    fonts_[{0, 16, 0}] = probe;
    ttfReady_ = true;
    // A fallback face of regular weight is set bold beside a bold main font, so a line keeps one weight.
    emboldenFallback_ = IsBold(probe);
  } else {
    Log::Warning("no font at " + paths_[0] + ": using the built-in bitmap font");
    return;
  }
  if (fallbackPaths.empty()) fallbackPaths.assign(std::begin(kFallbackFonts), std::end(kFallbackFonts));
  for (std::string& path : fallbackPaths) {
    if (TTF_Font* probe = TTF_OpenFont(path.c_str(), 16)) {
      if (emboldenFallback_ && !IsBold(probe)) TTF_SetFontStyle(probe, TTF_STYLE_BOLD);
      // The face number is taken before the path is appended, so it equals the index the path then
      // gets. A font that does not open takes no number.
      fonts_[{static_cast<int>(paths_.size()), 16, 0}] = probe;
      paths_.push_back(std::move(path));
    } else {
      Log::Warning("no fallback font at " + path + ": its scripts show as boxes");
    }
  }
}

TextRenderer::~TextRenderer() {
  // The cache also holds null for fonts that failed to open. The fonts must be closed before the
  // library is shut down.
  for (auto& [key, font] : fonts_) {
    if (font) TTF_CloseFont(font);
  }
  if (ttfInitHere_) TTF_Quit();
}

// Size, outline and style are state of the opened font, so each combination gets a font of its
// own. A failure is cached as null too, which spares opening the file again on every call.
TTF_Font* TextRenderer::Font(int face, int pixelSize, int outline) {
  const auto key = std::make_tuple(face, pixelSize, outline);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(paths_[static_cast<size_t>(face)].c_str(), pixelSize);
  if (font && face > 0 && emboldenFallback_ && !IsBold(font)) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  if (font && outline > 0) TTF_SetFontOutline(font, outline);
  fonts_[key] = font;
  return font;
}

// The first face that has the glyph wins, so the order of the fallback paths is their priority. If
// none has it the answer is 0 and the main font shows its missing-glyph sign. Coverage does not
// depend on size, so asking at 16 is enough.
int TextRenderer::FaceFor(char32_t character) {
  if (!ttfReady_ || character < 0x80) return 0;
  if (auto it = faceOf_.find(character); it != faceOf_.end()) return it->second;
  int found = 0;
  for (int face = 0; face < FaceCount(); ++face) {
    TTF_Font* font = Font(face, 16, 0);
    if (font && TTF_GlyphIsProvided32(font, static_cast<Uint32>(character))) {
      found = face;
      break;
    }
  }
  faceOf_[character] = found;
  return found;
}

// Neighbouring characters of one face are joined, so the font can shape and kern them together. A
// space at the start of a line has no run to join and goes to the main font.
std::vector<TextRenderer::Run> TextRenderer::Runs(const std::string& line) {
  std::vector<Run> runs;
  for (size_t i = 0; i < line.size();) {
    const size_t start = i;
    const char32_t c = NextCharacter(line, i);
    int face = FaceFor(c);
    // A space between two words of a fallback script stays in their run.
    if (!runs.empty() && c == ' ') face = runs.back().face;
    if (runs.empty() || runs.back().face != face) runs.push_back({face, {}});
    runs.back().text.append(line, start, i - start);
  }
  return runs;
}

// The outline is not included; Render adds it around the whole block. In the bitmap font a size of
// 20 gives a scale of 2.
int TextRenderer::MeasureLine(const std::string& line, int pixelSize) {
  if (!ttfReady_) {
    const int scale = std::max(1, pixelSize / 8);
    return BitmapFont::LineWidth(line) * scale;
  }
  int width = 0;
  for (const Run& run : Runs(line)) {
    int w = 0, h = 0;
    if (TTF_Font* font = Font(run.face, pixelSize, 0)) TTF_SizeUTF8(font, run.text.c_str(), &w, &h);
    width += w;
  }
  return width;
}

// Returns a size no larger than the one given, at which the text's unbreakable pieces should fit
// the room.
int TextRenderer::FittedSize(const std::string& text, int pixelSize, int room) {
  room = std::max(1, room);
  int px = pixelSize;
  if (text.find(' ') == std::string::npos && text.find('\n') == std::string::npos) {
    // Text without spaces is shrunk onto one line if that takes no less than 60 percent of its
    // size. At size 20 and width 100, a room of 70 gives 14; a room of 50 falls through, so text
    // that may break between characters can wrap instead.
    const int whole = MeasureLine(text, std::clamp(px, 4, 400));
    if (whole > room && room * 10 >= whole * 6) return std::max(3, px * room / whole);
  }
  const int widest = WidestWord(text, px);
  // Only the widest piece matters here, as the rest can wrap: at size 20, a piece of 120 in a room
  // of 90 gives 15.
  if (widest > room) px = std::max(3, px * room / widest);
  return px;
}

int TextRenderer::WidestWord(const std::string& text, int pixelSize) {
  int widest = 0;
  size_t start = 0;
  const int size = std::clamp(pixelSize, 4, 400);
  // The bound includes the end of the text, where substr still yields an empty paragraph; the step
  // past it ends the loop.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    for (const Piece& piece : Pieces(text.substr(start, end - start))) widest = std::max(widest, MeasureLine(piece.text, size));
    start = end + 1;
  }
  return widest;
}

// Always gives at least one line, and empty paragraphs stay as empty lines, so blank lines keep
// their height. A paragraph that fits keeps its spacing exactly, while a wrapped one is rebuilt
// from pieces with single spaces.
std::vector<std::string> TextRenderer::Wrap(const std::string& text, int pixelSize, int wrapPixels) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (wrapPixels <= 0 || MeasureLine(paragraph, pixelSize) <= wrapPixels) {
      lines.push_back(paragraph);
    } else {
      // Greedy by pieces; a piece longer than the line stands alone.
      std::string line;
      for (const Piece& piece : Pieces(paragraph)) {
        const std::string candidate = line.empty() ? piece.text : line + (piece.spaceBefore ? " " : "") + piece.text;
        // The test for an empty line keeps a piece that is too wide from leaving a blank line
        // before it. The space at a break is dropped, because the new line starts with the bare
        // piece.
        if (!line.empty() && MeasureLine(candidate, pixelSize) > wrapPixels) {
          lines.push_back(line);
          line = piece.text;
        } else {
          line = candidate;
        }
      }
      lines.push_back(line);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// The caller frees the surface; empty text gives null.
SDL_Surface* TextRenderer::Render(const std::string& text, const Style& style) {
  if (text.empty()) return nullptr;
  const int size = std::clamp(style.pixelSize, 4, 400);
  const std::vector<std::string> lines = Wrap(text, size, style.wrapPixels);
  if (!ttfReady_) return RenderBitmap(lines, style);
  // A fully transparent outline counts as none, so it adds no margin.
  const int o = style.outline.a > 0 ? std::max(style.outlinePixels, 0) : 0;

  // Each line in runs of one font, set on a common baseline; the line height is that of the tallest font used.
  struct Part {
    SDL_Surface* fill = nullptr;
    SDL_Surface* edge = nullptr;
    int x = 0;
    int drop = 0;
  };
  std::vector<std::vector<Part>> parts(lines.size());
  std::vector<int> widths(lines.size(), 0);
  int ascent = 0, skip = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    for (const Run& run : Runs(lines[i])) {
      TTF_Font* fill = Font(run.face, size, 0);
      if (!fill) continue;
      // Ascent and line skip are taken over all lines, which spaces them evenly even if only one
      // uses a taller font.
      ascent = std::max(ascent, TTF_FontAscent(fill));
      skip = std::max(skip, TTF_FontLineSkip(fill));
      Part part;
      part.fill = TTF_RenderUTF8_Blended(fill, run.text.c_str(), style.fill);
      if (!part.fill) continue;
      if (o > 0) {
        if (TTF_Font* edge = Font(run.face, size, o)) part.edge = TTF_RenderUTF8_Blended(edge, run.text.c_str(), style.outline);
      }
      part.x = widths[i];
      // Together with the common ascent this lines up the baselines: a font with ascent 14 beside
      // one with 20 starts 6 pixels lower.
      part.drop = -TTF_FontAscent(fill);
      widths[i] += part.fill->w;
      parts[i].push_back(part);
    }
  }
  // Nothing was rendered, as with a text of line breaks alone, so the main font supplies the line
  // height.
  if (skip == 0) {
    if (TTF_Font* main = Font(0, size, 0)) skip = TTF_FontLineSkip(main);
  }
  int width = 0;
  for (int w : widths) width = std::max(width, w);
  const int height = skip * static_cast<int>(lines.size()) + 2 * o;
  width += 2 * o;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32, SDL_PIXELFORMAT_ARGB8888);
  if (out) SDL_FillRect(out, nullptr, 0);
  const int inner = width - 2 * o;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int lineX = style.align == 0 ? 0 : style.align == 2 ? inner - widths[i] : (inner - widths[i]) / 2;
    const int lineY = skip * static_cast<int>(i);
    // The loop runs even when the surface could not be made, because the parts must still be
    // freed.
    for (Part& part : parts[i]) {
      const int x = lineX + part.x;
      const int y = lineY + ascent + part.drop;
      if (out && part.edge) {
        SDL_Rect at{x, y, part.edge->w, part.edge->h};
        SDL_SetSurfaceBlendMode(part.edge, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(part.edge, nullptr, out, &at);
      }
      if (out) {
        // An outlined glyph is larger by the outline on each side, so the fill moves in by that
        // much to sit in its middle. It is drawn after the edge, which would otherwise cover it.
        SDL_Rect at{x + o, y + o, part.fill->w, part.fill->h};
        SDL_SetSurfaceBlendMode(part.fill, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(part.fill, nullptr, out, &at);
      }
      SDL_FreeSurface(part.edge);
      SDL_FreeSurface(part.fill);
    }
  }
  return out;
}

SDL_Surface* TextRenderer::RenderBitmap(const std::vector<std::string>& lines, const Style& style) {
  const int scale = std::max(1, style.pixelSize / 8);
  // The outline is one font pixel thick at this scale, whatever thickness the style asks for.
  const int o = style.outline.a > 0 && style.outlinePixels > 0 ? scale : 0;
  // The two extra rows leave one blank above the glyph and one below.
  const int lineHeight = (BitmapFont::kGlyphHeight + 2) * scale;
  int width = 0;
  for (const std::string& line : lines) width = std::max(width, BitmapFont::LineWidth(line) * scale);
  width += 2 * o;
  const int height = lineHeight * static_cast<int>(lines.size()) + 2 * o;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  SDL_FillRect(out, nullptr, 0);
  auto argb = [](SDL_Color c) {
    return (static_cast<uint32_t>(c.a) << 24) | (static_cast<uint32_t>(c.r) << 16) | (static_cast<uint32_t>(c.g) << 8) | c.b;
  };
  auto* pixels = static_cast<uint32_t*>(out->pixels);
  const int pitch = out->pitch / 4;
  // Pixels are replaced, not blended, and anything outside the surface is skipped.
  auto block = [&](int x, int y, uint32_t color) {
    for (int dy = 0; dy < scale; ++dy) {
      for (int dx = 0; dx < scale; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px >= 0 && py >= 0 && px < out->w && py < out->h) pixels[py * pitch + px] = color;
      }
    }
  };
  // All outlines are drawn before any fill, so the outline of one letter cannot cut into its
  // neighbour. Without an outline only the second pass runs.
  for (int pass = o > 0 ? 0 : 1; pass < 2; ++pass) {
    const uint32_t color = argb(pass == 0 ? style.outline : style.fill);
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      const int lineWidth = BitmapFont::LineWidth(line) * scale;
      const int inner = width - 2 * o;
      int x = o + (style.align == 0 ? 0 : style.align == 2 ? inner - lineWidth : (inner - lineWidth) / 2);
      const int y = o + lineHeight * static_cast<int>(i) + scale;
      for (size_t k = 0; k < line.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(line[k]);
        // Continuation bytes are skipped, so a character of several bytes shows as one question
        // mark.
        if ((c & 0xc0) == 0x80) continue;
        const uint8_t* rows = BitmapFont::Glyph(c < 0x80 ? static_cast<char>(c) : '?');
        for (int r = 0; r < BitmapFont::kGlyphHeight; ++r) {
          for (int b = 0; b < BitmapFont::kGlyphWidth; ++b) {
            // Bit 4 is the leftmost column, so a row of binary 10000 sets only the first block.
            if (!(rows[r] & (1 << (4 - b)))) continue;
            const int gx = x + b * scale, gy = y + r * scale;
            if (pass == 0) {
              // Nine copies around each block, diagonals included, close the outline at the
              // corners.
              for (int oy = -1; oy <= 1; ++oy) {
                for (int ox = -1; ox <= 1; ++ox) block(gx + ox * o, gy + oy * o, color);
              }
            } else {
              block(gx, gy, color);
            }
          }
        }
        x += (BitmapFont::kGlyphWidth + 1) * scale;
      }
    }
  }
  return out;
}

}  // namespace anvil
