#pragma once
#include "platform/Math.h"

namespace anvil {

class Engine;

// The orthographic view of an engine context: a centre and a half-height in world units over a screen of
// a given size in pixels, with the safe area of that screen. World units have y up. Screen points are
// pixels from the top-left corner of the screen, y down, as windows report them; the safe area is a
// rectangle in pixels measured from the bottom-left corner (x, y its lower-left corner), as devices
// report it. Defaults: a 1080 x 2340 portrait screen, centre (0, 0), half-height 11.7, so 100 pixels per
// world unit and a view 10.8 units wide; the window's 540 x 1170 pixels show the same view at 50 pixels
// per unit.
class Camera {
 public:
  static constexpr int kDefaultScreenWidth = 1080;
  static constexpr int kDefaultScreenHeight = 2340;
  static constexpr float kDefaultHalfHeight = 11.7f;

  // A camera with the defaults above.
  Camera() = default;

  // The camera of an engine context, installed as its service with the defaults on first use.
  static Camera& Of(Engine& engine);

  // Centre of the view in world units; moving it moves the whole view.
  Vec2 Center() const { return center_; }
  void SetCenter(Vec2 center) { center_ = center; }
  // Half the view's height in world units; the width follows from the screen's proportions.
  float HalfHeight() const { return halfHeight_; }
  // Sets the half-height; values not above zero are ignored.
  void SetHalfHeight(float halfHeight) {
    if (halfHeight > 0.0f) halfHeight_ = halfHeight;
  }
  // Half the view's width in world units.
  float HalfWidth() const;

  // Screen size in pixels.
  int ScreenWidth() const { return screenWidth_; }
  int ScreenHeight() const { return screenHeight_; }
  // Sets the screen size in pixels (window creation or resize); the safe area becomes the whole screen.
  void SetScreenSize(int width, int height);

  // The safe area in pixels from the bottom-left corner.
  Rect SafeArea() const { return safeArea_; }
  // Sets the safe area in pixels from the bottom-left corner, after SetScreenSize.
  void SetSafeArea(Rect pixels) { safeArea_ = pixels; }

  // Pixels per world unit.
  float PixelsPerUnit() const;
  // The rectangle of the world the screen shows.
  Rect ViewRect() const;
  // The safe area in world units.
  Rect SafeAreaWorld() const;

  // A screen point (pixels from the top-left, y down) in world units.
  Vec2 ScreenToWorld(Vec2 pixels) const;
  // A world point in screen pixels from the top-left, y down.
  Vec2 WorldToScreen(Vec2 world) const;

 private:
  Vec2 center_{};
  float halfHeight_ = kDefaultHalfHeight;
  int screenWidth_ = kDefaultScreenWidth;
  int screenHeight_ = kDefaultScreenHeight;
  Rect safeArea_{0.0f, 0.0f, static_cast<float>(kDefaultScreenWidth), static_cast<float>(kDefaultScreenHeight)};
};

}  // namespace anvil
