#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "app/window/SpriteFactory.h"
#include "platform/Math.h"

namespace anvil {

class Button;
class Component;
class Engine;
class GameObject;
class Image;
class SpriteRenderer;
class Text;
class TextRenderer;

// Draws the scene graph of whatever scene is loaded, and the persistent scene after it: sprites in world
// space through the camera, interface images (with horizontal, vertical and radial fill), texts and
// buttons with their pressed look, all in sorting order and then hierarchy order. The animator tracks
// of an object (offset, scale, alpha, fill) apply to it and, except the fill, to everything under it.
// The picture covers the viewport; what lies outside it (the letterbox bars) is left to the caller.
//
// With the cache on, the picture is kept in a render target between frames and only what changed is drawn
// again: each frame's drawing calls are compared with the last frame's, and the places where a call
// appeared, went or moved are redrawn from the backdrop up, clipped to them, before the kept picture is
// copied to the screen. A call that scales, flips or fans its picture is redrawn whole or not at all, so
// the software renderer samples it exactly as it would unclipped: the cached picture is the direct one,
// pixel for pixel.
class SceneRenderer {
 public:
  // A renderer drawing with `renderer`, its pictures from `sprites` and its texts with `text`.
  SceneRenderer(SDL_Renderer* renderer, SpriteFactory& sprites, TextRenderer& text);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Clears the viewport and draws every visible element of the engine's scenes into it.
  void Draw(Engine& engine, const SDL_Rect& viewport);

  // Keeps the picture in a render target of pixel format `format` (the screen's, so that blending there
  // gives the screen's own results) and redraws only what changed; false draws everything every frame.
  // Without render targets the renderer draws everything.
  void SetCache(bool on, Uint32 format);
  // Forgets the kept picture (the renderer lost its render targets): the next Draw draws everything.
  void ForgetPicture() { canvasViewport_ = {}; }
  // Pixels drawn again by the last Draw (the whole viewport without the cache).
  int64_t RedrawnPixels() const { return redrawn_; }

  // A world point in renderer pixels for the viewport of the last Draw.
  Vec2 WorldToPixel(Vec2 world) const;
  // A sprite drawn over the whole viewport before the scene (the window's workshop wall); empty: the
  // plain clear colour.
  void SetBackdrop(std::string sprite) { backdrop_ = std::move(sprite); }
  // Number of elements drawn by the last Draw.
  int DrawnCount() const { return drawn_; }
  // Number of text pictures held.
  size_t CachedTexts() const { return texts_.size(); }

  // The colour the viewport is cleared to before drawing.
  static constexpr SDL_Color kClear{28, 30, 44, 255};

  // What the animators above an element do to it: a scale and a move of world points, an alpha and a
  // tint (pressed and disabled buttons).
  struct Xf {
    float sx = 1.0f, sy = 1.0f, tx = 0.0f, ty = 0.0f;
    float alpha = 1.0f;
    float tint = 1.0f;
    Vec2 Apply(Vec2 p) const { return {p.x * sx + tx, p.y * sy + ty}; }
  };

 private:
  enum class Kind { Sprite, Image, Text };
  struct Item {
    int order;
    int sequence;
    Kind kind;
    Component* component;
    Xf xf;
  };
  struct TextPicture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    uint64_t lastUsed = 0;
    uint64_t serial = 0;
  };
  // One drawing call: a copy of a texture, a fan of triangles over one, or (without a texture) a fill.
  struct Op {
    SDL_Texture* texture = nullptr;
    uint64_t picture = 0;  // the serial of the texture's pixels
    SDL_Rect src{};
    bool wholeSource = true;
    SDL_FRect dst{};
    SDL_Color color{255, 255, 255, 255};
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    int flip = 0;
    int fanStart = 0, fanCount = 0;  // vertices in fans_ (or prevFans_ for the last frame's calls)
    int sourceW = 0, sourceH = 0;    // the size of what is copied
    SDL_Rect bounds{};               // the pixels it may touch
    bool whole = false;              // scaled, flipped or fanned: never drawn clipped by the cache
  };

  void Collect(GameObject& object, const Xf& parent);
  void Queue(Op op);
  void QueueCopy(const SpriteFactory::Sprite& s, const SDL_Rect* src, SDL_FRect dst, SDL_Color color, int flip = 0);
  void Execute(const Op& op, const std::vector<SDL_Vertex>& fans);
  static bool Same(const Op& a, const std::vector<SDL_Vertex>& fansA, const Op& b, const std::vector<SDL_Vertex>& fansB);
  static uint64_t Hash(const Op& op);
  bool DrawCached();
  void FindChanges(std::vector<SDL_Rect>& dirty) const;
  SDL_FRect ToPixels(const Rect& world, const Xf& xf) const;
  void DrawSprite(const SpriteRenderer& sprite, const Xf& xf);
  void DrawImage(const Image& image, const Xf& xf);
  void DrawText(const Text& text, const Xf& xf);
  void DrawRadial(const SpriteFactory::Sprite& picture, const SDL_FRect& box, SDL_Color color, float fill, int origin, bool clockwise);
  void TrimTexts();

  SDL_Renderer* renderer_;
  SpriteFactory& sprites_;
  TextRenderer& text_;
  std::vector<Item> items_;
  std::unordered_map<std::string, TextPicture> texts_;
  std::vector<SDL_Vertex> fans_, prevFans_;
  std::vector<Op> ops_, prevOps_;
  bool cache_ = false;
  Uint32 cacheFormat_ = 0;
  SDL_Texture* canvas_ = nullptr;
  int canvasW_ = 0, canvasH_ = 0;
  SDL_Rect canvasViewport_{};
  uint64_t textSerial_ = 0;
  int64_t redrawn_ = 0;
  std::string backdrop_;
  Rect view_{};
  SDL_Rect viewport_{};
  float ppu_ = 1.0f;
  uint64_t frame_ = 0;
  int drawn_ = 0;
};

}  // namespace anvil
