#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <SDL.h>

namespace anvil {

class PictureCache;
class TextRenderer;

// Turns sprite names into textures. A PNG of the name in the sprite folder (or, for a downloaded
// picture, its file in the picture cache) is used as it is (loaded once); otherwise the picture is painted by the sprite art at the size it is drawn, so that the renderer
// copies it without scaling. A size within a few percent of one already painted reuses that picture
// (scaled a little), so a growing or shrinking sprite is painted a handful of times, not every frame. A PNG that does not decode
// is logged once and the painted picture used. Textures not drawn for a while are let go when the cache
// grows past its budget.
class SpriteFactory {
 public:
  // One cached picture: its texture and size in pixels, where it came from, and when it was last drawn.
  struct Sprite {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    bool fromFile = false;
    bool opaque = false;  // every pixel opaque: copied without blending
    uint64_t lastUsed = 0;
    uint64_t serial = 0;  // unique to this texture and its pixels: a repainted picture gets another
  };

  // A factory making textures for `renderer`, printing labels with `text`, looking for PNGs in
  // `spriteDir` (may not exist), keeping at most about `budgetBytes` of textures.
  SpriteFactory(SDL_Renderer* renderer, TextRenderer& text, std::filesystem::path spriteDir,
                size_t budgetBytes = 96u << 20);
  ~SpriteFactory();
  SpriteFactory(const SpriteFactory&) = delete;
  SpriteFactory& operator=(const SpriteFactory&) = delete;

  // Where the downloaded pictures are kept: their sprite names are read from its files.
  void SetPictureCache(const PictureCache* pictures) { pictures_ = pictures; }
  // The picture of `name` for drawing at about w x h pixels; nullptr only when the texture cannot be made.
  const Sprite* Get(const std::string& name, int w, int h);
  // Paints the picture of `name` at exactly w x h pixels into a new ARGB8888 surface (the caller frees it).
  SDL_Surface* Paint(const std::string& name, int w, int h);

  // How far (as a part of the size) a painted picture may be scaled before a new one is painted.
  static constexpr float kReuse = 0.06f;
  // The largest sprite file read: 16 MiB.
  static constexpr size_t MAX_FILE_BYTES = size_t{16} << 20;
  // The widest and tallest picture painted or taken from a file, in pixels.
  static constexpr int MAX_SIDE = 2048;
  // Marks the start of a frame; textures unused for some frames may be let go after it.
  void BeginFrame();
  // Number of pictures painted or loaded so far (each cache miss counts one).
  size_t MadeCount() const { return made_; }
  // Bytes of texture memory held.
  size_t CachedBytes() const { return bytes_; }
  // Number of textures held.
  size_t CachedCount() const { return cache_.size(); }

 private:
  using Key = std::tuple<std::string, int, int>;
  const Sprite* FromFile(const std::string& name);
  void Store(const Key& key, SDL_Surface* surface, bool fromFile);
  void Trim();

  SDL_Renderer* renderer_;
  TextRenderer& text_;
  std::filesystem::path dir_;
  const PictureCache* pictures_ = nullptr;
  size_t budget_;
  std::map<Key, Sprite> cache_;
  std::map<std::string, std::vector<std::pair<int, int>>> sizes_;  // the sizes painted of each name
  std::set<std::string> badFiles_;
  std::set<std::string> noFiles_;
  uint64_t frame_ = 0;
  size_t made_ = 0;
  size_t bytes_ = 0;
  uint64_t serial_ = 0;
};

}  // namespace anvil
