/*
 * Answers a request for a named sprite with a cached texture, taking a PNG first and painting the
 * picture only when no file serves. A request runs from Get through FromFile to the painted
 * pictures, and on a miss through Paint and Store. The cache, the list of painted sizes and the
 * byte count describe the same textures, so Store and Trim change them together. BeginFrame
 * belongs at the start of each frame, because it advances the clock by which textures age and is
 * the one place that trims.
 */
#include "app/window/SpriteFactory.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/window/Paint.h"
#include "platform/PngHeader.h"
#include "app/window/SpriteArt.h"
#include "app/window/TextRenderer.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/PictureCache.h"

namespace anvil {
namespace {

constexpr int kMaxSide = SpriteFactory::MAX_SIDE;

// Clamps before the cast, because a channel outside 0 to 1 would not fit a byte; 0.5 gives 127.5,
// which rounds to 128.
SDL_Color ToSdl(art::Rgba c) {
  auto b = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

}  // namespace

SpriteFactory::SpriteFactory(SDL_Renderer* renderer, TextRenderer& text, std::filesystem::path spriteDir, size_t budgetBytes)
    : renderer_(renderer), text_(text), dir_(std::move(spriteDir)), budget_(budgetBytes) {}

// The factory has to go before its renderer, because SDL frees a renderer's textures along with
// it.
SpriteFactory::~SpriteFactory() {
  for (auto& [key, sprite] : cache_) SDL_DestroyTexture(sprite.texture);
}

void SpriteFactory::BeginFrame() {
  ++frame_;
  if (bytes_ > budget_) Trim();
}

// With a budget of 96 MiB this stops at 72 MiB, which leaves room before the next trim. It can end
// above that mark when the rest was drawn too recently to go.
void SpriteFactory::Trim() {
  // Let go of the least recently drawn textures until the cache is back under three quarters of its budget.
  std::vector<std::pair<uint64_t, Key>> order;
  for (const auto& [key, sprite] : cache_) {
    // In frame 10 a texture last drawn in frame 7 may go (9 < 10), but one from frame 8 stays.
    if (sprite.lastUsed + 2 < frame_) order.emplace_back(sprite.lastUsed, key);
  }
  std::sort(order.begin(), order.end());
  for (const auto& [used, key] : order) {
    if (bytes_ <= budget_ / 4 * 3) break;
    auto it = cache_.find(key);
    bytes_ -= static_cast<size_t>(it->second.width) * static_cast<size_t>(it->second.height) * 4;
    SDL_DestroyTexture(it->second.texture);
    // The size has to leave the list together with its texture, or Get would choose a size that is
    // no longer cached. File pictures were never listed, so nothing is removed for them.
    auto& sizes = sizes_[std::get<0>(key)];
    sizes.erase(std::remove(sizes.begin(), sizes.end(), std::make_pair(std::get<1>(key), std::get<2>(key))), sizes.end());
    cache_.erase(it);
  }
}

// Both sides are clamped to 1 to 2048, so the surface can differ from the size asked for. Labels
// go on after the shapes and therefore lie over them.
SDL_Surface* SpriteFactory::Paint(const std::string& name, int w, int h) {
  w = std::clamp(w, 1, kMaxSide);
  h = std::clamp(h, 1, kMaxSide);
  art::Paint paint(w, h);
  const std::vector<art::Label> labels = art::DrawSprite(name, paint);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  paint.ToArgb(static_cast<uint32_t*>(surface->pixels), surface->pitch / 4);
  for (const art::Label& label : labels) {
    TextRenderer::Style style;
    // A label height of 14 at a scale of 2 gives 33.6, so 34 pixels, with an outline of 3.
    style.pixelSize = std::max(6, static_cast<int>(std::lround(label.height * paint.Scale() * 1.2f)));
    style.fill = ToSdl(label.fill);
    style.outline = ToSdl(label.outline);
    style.outlinePixels = std::max(1, style.pixelSize / 10);
    SDL_Surface* text = text_.Render(label.text, style);
    if (!text) continue;
    SDL_Rect at{static_cast<int>(std::lround(label.cx * paint.Scale())) - text->w / 2,
                static_cast<int>(std::lround(label.cy * paint.Scale())) - text->h / 2, text->w, text->h};
    SDL_SetSurfaceBlendMode(text, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(text, nullptr, surface, &at);
    SDL_FreeSurface(text);
  }
  return surface;
}

// The surface stays the caller's to free. A failure records nothing, so callers look the key up
// again to learn whether a texture was made.
void SpriteFactory::Store(const Key& key, SDL_Surface* surface, bool fromFile) {
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  if (!texture) {
    Log::Warning(std::string("cannot make a texture for sprite ") + std::get<0>(key) + ": " + SDL_GetError());
    return;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  // One pixel that is not fully opaque settles the answer, so the scan stops there. Rows are
  // stepped by pitch because they may be padded.
  bool opaque = surface->format->format == SDL_PIXELFORMAT_ARGB8888;
  for (int y = 0; opaque && y < surface->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      if ((row[x] >> 24) != 0xff) {
        opaque = false;
        break;
      }
    }
  }
  Sprite sprite{texture, surface->w, surface->h, fromFile, opaque, frame_, ++serial_};
  if (!fromFile) sizes_[std::get<0>(key)].emplace_back(std::get<1>(key), std::get<2>(key));
  bytes_ += static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h) * 4;
  // Callers come here only after a miss on this key; overwriting an entry would leak its texture
  // and count its bytes twice.
  cache_[key] = sprite;
  ++made_;
}

// File pictures are cached under size 0 x 0, which no painted picture can have because painted
// sides are at least 1.
const SpriteFactory::Sprite* SpriteFactory::FromFile(const std::string& name) {
  // Names that failed before are turned away here, so the disk is not asked again on every draw.
  if (badFiles_.count(name) || noFiles_.count(name)) return nullptr;
  const Key key{name, 0, 0};
  if (auto it = cache_.find(key); it != cache_.end()) return &it->second;
  std::filesystem::path file;
  if (name.rfind(PictureCache::SPRITE_PREFIX, 0) == 0) {
    const std::optional<std::filesystem::path> kept = pictures_ ? pictures_->FileOfSprite(name) : std::nullopt;
    if (!kept) {
      noFiles_.insert(name);
      return nullptr;
    }
    file = *kept;
  } else if (dir_.empty()) {
    return nullptr;
  } else {
    file = dir_ / (name + ".png");
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    noFiles_.insert(name);
    return nullptr;
  }
  // The file's own header says how large the picture is: anything too big is refused before the decoder
  // allocates for it.
  const FileRead read = ReadWholeFile(file, MAX_FILE_BYTES);
  if (!read.status) {
    Log::Warning("sprite file " + file.string() + " is not read (" + read.status.message + "): using the drawn sprite");
    badFiles_.insert(name);
    return nullptr;
  }
  const std::optional<PngSize> size = ReadPngSize(read.bytes);
  if (!size) {
    Log::Warning("sprite file " + file.string() + " does not decode (not a PNG file): using the drawn sprite");
    badFiles_.insert(name);
    return nullptr;
  }
  if (size->width > static_cast<uint32_t>(kMaxSide) || size->height > static_cast<uint32_t>(kMaxSide)) {
    Log::Warning("sprite file " + file.string() + " is " + std::to_string(size->width) + "x" +
                 std::to_string(size->height) + ", more than " + std::to_string(kMaxSide) + " pixels a side: using the drawn sprite");
    badFiles_.insert(name);
    return nullptr;
  }
  // The stream reads straight from the bytes without copying them, so they must outlive it. The
  // PNG loader leaves the stream open, hence the separate close.
  SDL_RWops* source = SDL_RWFromConstMem(read.bytes.data(), static_cast<int>(read.bytes.size()));
  SDL_Surface* loaded = source ? IMG_LoadPNG_RW(source) : nullptr;
  if (source) SDL_RWclose(source);
  if (!loaded) {
    Log::Warning("sprite file " + file.string() + " does not decode (" + IMG_GetError() + "): using the drawn sprite");
    badFiles_.insert(name);
    return nullptr;
  }
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!argb) {
    badFiles_.insert(name);
    return nullptr;
  }
  Store(key, argb, true);
  SDL_FreeSurface(argb);
  // When the texture could not be made this finds nothing, and Get goes on to the painted picture.
  auto it = cache_.find(key);
  return it == cache_.end() ? nullptr : &it->second;
}

const SpriteFactory::Sprite* SpriteFactory::Get(const std::string& name, int w, int h) {
  if (const Sprite* file = FromFile(name)) {
    const_cast<Sprite*>(file)->lastUsed = frame_;
    return file;
  }
  w = std::clamp(w, 1, kMaxSide);
  h = std::clamp(h, 1, kMaxSide);
  Key key{name, w, h};
  if (auto it = cache_.find(key); it == cache_.end()) {
    // A picture painted at nearly this size does.
    for (const auto& [pw, ph] : sizes_[name]) {
      // For a width of 110 the tolerance is 6.6, so painted widths from 104 to 116 serve; small
      // sizes get at least one pixel. The first fit in painting order wins, not the nearest, and
      // both sides must fit.
      if (std::abs(pw - w) <= std::max(1.0f, kReuse * static_cast<float>(w)) &&
          std::abs(ph - h) <= std::max(1.0f, kReuse * static_cast<float>(h))) {
        key = Key{name, pw, ph};
        break;
      }
    }
  }
  if (auto it = cache_.find(key); it != cache_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  SDL_Surface* surface = Paint(name, std::get<1>(key), std::get<2>(key));
  if (!surface) return nullptr;
  Store(key, surface, false);
  SDL_FreeSurface(surface);
  auto it = cache_.find(key);
  return it == cache_.end() ? nullptr : &it->second;
}

}  // namespace anvil
