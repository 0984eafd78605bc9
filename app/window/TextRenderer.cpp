#include "app/window/TextRenderer.h"

#include <algorithm>

#include "app/window/BitmapFont.h"
#include "platform/Log.h"

namespace anvil {

TextRenderer::TextRenderer(std::string fontPath) : path_(fontPath.empty() ? kDefaultFont : std::move(fontPath)) {
  if (!TTF_WasInit()) {
    if (TTF_Init() != 0) {
      Log::Warning(std::string("the font library did not start (") + TTF_GetError() + "): using the built-in bitmap font");
      return;
    }
    ttfInitHere_ = true;
  }
  if (TTF_Font* probe = TTF_OpenFont(path_.c_str(), 16)) {
    fonts_[{16, 0}] = probe;
    ttfReady_ = true;
  } else {
    Log::Warning("no font at " + path_ + ": using the built-in bitmap font");
  }
}

TextRenderer::~TextRenderer() {
  for (auto& [key, font] : fonts_) TTF_CloseFont(font);
  if (ttfInitHere_) TTF_Quit();
}

TTF_Font* TextRenderer::Font(int pixelSize, int outline) {
  auto key = std::make_pair(pixelSize, outline);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(path_.c_str(), pixelSize);
  if (font && outline > 0) TTF_SetFontOutline(font, outline);
  fonts_[key] = font;
  return font;
}

int TextRenderer::MeasureLine(const std::string& line, int pixelSize) {
  if (!ttfReady_) {
    const int scale = std::max(1, pixelSize / 8);
    return BitmapFont::LineWidth(line) * scale;
  }
  int w = 0, h = 0;
  if (TTF_Font* font = Font(pixelSize, 0)) TTF_SizeUTF8(font, line.c_str(), &w, &h);
  return w;
}

int TextRenderer::WidestWord(const std::string& text, int pixelSize) {
  int widest = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(" \n", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) widest = std::max(widest, MeasureLine(text.substr(start, end - start), std::clamp(pixelSize, 4, 400)));
    start = end + 1;
  }
  return widest;
}

std::vector<std::string> TextRenderer::Wrap(const std::string& text, int pixelSize, int wrapPixels) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (wrapPixels <= 0 || MeasureLine(paragraph, pixelSize) <= wrapPixels) {
      lines.push_back(paragraph);
    } else {
      // Greedy by words; a word longer than the line stands alone.
      std::string line;
      size_t i = 0;
      while (i <= paragraph.size()) {
        size_t j = paragraph.find(' ', i);
        if (j == std::string::npos) j = paragraph.size();
        const std::string word = paragraph.substr(i, j - i);
        const std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && MeasureLine(candidate, pixelSize) > wrapPixels) {
          lines.push_back(line);
          line = word;
        } else {
          line = candidate;
        }
        i = j + 1;
      }
      lines.push_back(line);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

SDL_Surface* TextRenderer::Render(const std::string& text, const Style& style) {
  if (text.empty()) return nullptr;
  const int size = std::clamp(style.pixelSize, 4, 400);
  const std::vector<std::string> lines = Wrap(text, size, style.wrapPixels);
  if (!ttfReady_) return RenderBitmap(lines, style);

  TTF_Font* fill = Font(size, 0);
  const int o = style.outline.a > 0 ? std::max(style.outlinePixels, 0) : 0;
  TTF_Font* edge = o > 0 ? Font(size, o) : nullptr;
  if (!fill) return nullptr;
  const int skip = TTF_FontLineSkip(fill);
  std::vector<SDL_Surface*> parts;
  int width = 0;
  for (const std::string& line : lines) {
    SDL_Surface* s = line.empty() ? nullptr : TTF_RenderUTF8_Blended(fill, line.c_str(), style.fill);
    parts.push_back(s);
    if (s) width = std::max(width, s->w);
  }
  const int height = skip * static_cast<int>(lines.size()) + 2 * o;
  width += 2 * o;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) {
    for (SDL_Surface* s : parts) SDL_FreeSurface(s);
    return nullptr;
  }
  SDL_FillRect(out, nullptr, 0);
  for (size_t i = 0; i < lines.size(); ++i) {
    SDL_Surface* s = parts[i];
    if (!s) continue;
    const int inner = width - 2 * o;
    const int x = style.align == 0 ? 0 : style.align == 2 ? inner - s->w : (inner - s->w) / 2;
    const int y = skip * static_cast<int>(i);
    if (edge) {
      if (SDL_Surface* e = TTF_RenderUTF8_Blended(edge, lines[i].c_str(), style.outline)) {
        SDL_Rect at{x, y, e->w, e->h};
        SDL_SetSurfaceBlendMode(e, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(e, nullptr, out, &at);
        SDL_FreeSurface(e);
      }
    }
    SDL_Rect at{x + o, y + o, s->w, s->h};
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(s, nullptr, out, &at);
    SDL_FreeSurface(s);
  }
  return out;
}

SDL_Surface* TextRenderer::RenderBitmap(const std::vector<std::string>& lines, const Style& style) {
  const int scale = std::max(1, style.pixelSize / 8);
  const int o = style.outline.a > 0 && style.outlinePixels > 0 ? scale : 0;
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
  auto block = [&](int x, int y, uint32_t color) {
    for (int dy = 0; dy < scale; ++dy) {
      for (int dx = 0; dx < scale; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px >= 0 && py >= 0 && px < out->w && py < out->h) pixels[py * pitch + px] = color;
      }
    }
  };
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
        if ((c & 0xc0) == 0x80) continue;
        const uint8_t* rows = BitmapFont::Glyph(c < 0x80 ? static_cast<char>(c) : '?');
        for (int r = 0; r < BitmapFont::kGlyphHeight; ++r) {
          for (int b = 0; b < BitmapFont::kGlyphWidth; ++b) {
            if (!(rows[r] & (1 << (4 - b)))) continue;
            const int gx = x + b * scale, gy = y + r * scale;
            if (pass == 0) {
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
