#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "platform/Math.h"

namespace anvil {

class Button;
class Component;
class Engine;
class GameObject;
class Image;
class SpriteFactory;
class SpriteRenderer;
class Text;
class TextRenderer;

// Draws the scene graph of whatever scene is loaded, and the persistent scene after it: sprites in world
// space through the camera, interface images (with horizontal, vertical and radial fill), texts and
// buttons with their pressed look, all in sorting order and then hierarchy order. The animator tracks
// of an object (offset, scale, alpha, fill) apply to it and, except the fill, to everything under it.
// The picture covers the viewport; what lies outside it (the letterbox bars) is left to the caller.
class SceneRenderer {
 public:
  // A renderer drawing with `renderer`, its pictures from `sprites` and its texts with `text`.
  SceneRenderer(SDL_Renderer* renderer, SpriteFactory& sprites, TextRenderer& text);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Clears the viewport and draws every visible element of the engine's scenes into it.
  void Draw(Engine& engine, const SDL_Rect& viewport);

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
  };

  void Collect(GameObject& object, const Xf& parent);
  SDL_FRect ToPixels(const Rect& world, const Xf& xf) const;
  void DrawSprite(const SpriteRenderer& sprite, const Xf& xf);
  void DrawImage(const Image& image, const Xf& xf);
  void DrawText(const Text& text, const Xf& xf);
  void DrawRadial(SDL_Texture* texture, const SDL_FRect& box, SDL_Color color, float fill, int origin, bool clockwise);
  void TrimTexts();

  SDL_Renderer* renderer_;
  SpriteFactory& sprites_;
  TextRenderer& text_;
  std::vector<Item> items_;
  std::unordered_map<std::string, TextPicture> texts_;
  std::vector<SDL_Vertex> fan_;
  std::string backdrop_;
  Rect view_{};
  SDL_Rect viewport_{};
  float ppu_ = 1.0f;
  uint64_t frame_ = 0;
  int drawn_ = 0;
};

}  // namespace anvil
