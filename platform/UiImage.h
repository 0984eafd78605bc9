#pragma once
#include <string>
#include <utility>

#include "platform/Component.h"
#include "platform/Math.h"

namespace anvil {

class Button;

// How an image shows less than all of itself as its fill amount drops below 1.
enum class FillMethod { None, Horizontal, Vertical, Radial360 };

// A picture filling its object's RectTransform: a sprite name (none draws the plain colour), a colour
// that tints it, a fill amount 0..1 with a fill method and origin (horizontal: 0 left, 1 right;
// vertical: 0 bottom, 1 top; radial: 0 bottom, 1 right, 2 top, 3 left, clockwise or not), a sorting
// order added to its canvas's, and a raycast target flag. A raycast target takes the touches that land
// on it, so nothing behind it gets them; it hands them to the nearest active Button on its object or
// above (a button's background and icons), and otherwise just swallows them. Holds no frame work.
class Image final : public Component {
 public:
  // An image of a sprite with a tint.
  explicit Image(std::string sprite = {}, Color color = {}) : sprite_(std::move(sprite)), color_(color) {
    SetPhases(0);
  }

  // Name of the picture; empty draws the plain colour.
  const std::string& Sprite() const { return sprite_; }
  void SetSprite(std::string sprite) { sprite_ = std::move(sprite); }
  // Tint multiplied into the picture; alpha fades it.
  Color GetColor() const { return color_; }
  void SetColor(Color color) { color_ = color; }

  // The shown part, 0..1 (refill bars, cooldown dials).
  float FillAmount() const { return fillAmount_; }
  // Sets the shown part, clamped to 0..1.
  void SetFillAmount(float amount);
  // How the fill amount cuts the image.
  FillMethod GetFillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod method) { fillMethod_ = method; }
  // Where the fill starts; the meaning depends on the method (see the class comment).
  int FillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int origin) { fillOrigin_ = origin; }
  // Direction of a radial fill.
  bool FillClockwise() const { return fillClockwise_; }
  void SetFillClockwise(bool clockwise) { fillClockwise_ = clockwise; }

  // Whether the image takes the touches that land on it.
  bool RaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool target) { raycastTarget_ = target; }

  // The image's own sorting order, added to its canvas's.
  int OwnSortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  // The canvas's sorting order plus the image's own: drawing order and topmost-touch order.
  int SortingOrder() const override;

  // The image's rectangle in world units (empty without a RectTransform).
  Rect WorldRect() const;
  // The filled part of the rectangle for the horizontal and vertical methods; the whole rectangle for
  // the others (a radial fill is cut by the renderer).
  Rect FilledRect() const;

  // Touch routing: a raycast target takes the touches inside its rectangle.
  bool IsUiTouchTarget() const override { return raycastTarget_; }
  bool UiHitTest(Vec2 world) const override;
  bool UiHitTest(Vec2 world, LayoutPass& pass) const override;
  // Touch moments, handed on to the receiving button if there is one.
  void OnTouchDown(Vec2 world) override;
  void OnTouchDrag(Vec2 world) override;
  void OnTouchUp(Vec2 world) override;
  // The nearest active and enabled Button on this object or above, which handles the touches this image
  // takes; nullptr when the image only blocks.
  Button* TouchReceiver() const;

 private:
  std::string sprite_;
  Color color_;
  float fillAmount_ = 1.0f;
  FillMethod fillMethod_ = FillMethod::None;
  int fillOrigin_ = 0;
  bool fillClockwise_ = true;
  bool raycastTarget_ = true;
  int sortingOrder_ = 0;
};

}  // namespace anvil
