#pragma once
#include <string>
#include <utility>

#include "platform/Component.h"
#include "platform/Math.h"

namespace anvil {

// A sprite drawn at its object's position: the sprite's name (the renderer looks the picture up by it),
// a colour that tints it, a sorting order (higher is drawn later, on top, and is touched first), flips,
// a size in world units before the object's scale, and a visible flag. Holds no frame work.
class SpriteRenderer final : public Component {
 public:
  explicit SpriteRenderer(std::string sprite = {}, int sortingOrder = 0)
      : sprite_(std::move(sprite)), sortingOrder_(sortingOrder) {
    SetPhases(0);
  }

  // Name of the picture.
  const std::string& Sprite() const { return sprite_; }
  // Changes the picture, e.g. the warrior's equipment.
  void SetSprite(std::string sprite) { sprite_ = std::move(sprite); }
  // Tint multiplied into the picture; alpha fades it.
  Color GetColor() const { return color_; }
  void SetColor(Color color) { color_ = color; }
  // Drawing order against other sprites; also picks the topmost collider under a finger.
  int SortingOrder() const override { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  // Mirrors the picture left to right (a figure facing the other way).
  bool FlipX() const { return flipX_; }
  void SetFlipX(bool flip) { flipX_ = flip; }
  // Mirrors the picture top to bottom.
  bool FlipY() const { return flipY_; }
  void SetFlipY(bool flip) { flipY_ = flip; }
  // Size in world units before the object's scale.
  Vec2 Size() const { return size_; }
  void SetSize(Vec2 size) { size_ = size; }
  // False hides the sprite without disabling the component.
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }

  // The drawn rectangle in world units: centred on the object, sized by Size() times the world scale.
  Rect WorldBounds() const;

 private:
  std::string sprite_;
  Color color_{};
  int sortingOrder_ = 0;
  bool flipX_ = false;
  bool flipY_ = false;
  Vec2 size_{1.0f, 1.0f};
  bool visible_ = true;
};

}  // namespace anvil
