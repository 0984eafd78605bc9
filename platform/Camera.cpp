/*
 * Converts between screen pixels and world units for one engine context. Every conversion derives
 * from the centre, half-height and screen size at the time of the call, so nothing needs
 * refreshing when these change.
 */
#include "platform/Camera.h"

#include <memory>

#include "platform/Engine.h"

namespace anvil {

Camera& Camera::Of(Engine& engine) {
  if (Camera* camera = engine.Service<Camera>()) return *camera;
  engine.SetService<Camera>(std::make_unique<Camera>());
  return *engine.Service<Camera>();
}

void Camera::SetScreenSize(int width, int height) {
  // At least 1 pixel each way, so the divisions by height and by pixels per unit stay defined.
  screenWidth_ = width > 0 ? width : 1;
  screenHeight_ = height > 0 ? height : 1;
  safeArea_ = {0.0f, 0.0f, static_cast<float>(screenWidth_), static_cast<float>(screenHeight_)};
}

float Camera::HalfWidth() const {
  return halfHeight_ * static_cast<float>(screenWidth_) / static_cast<float>(screenHeight_);
}

float Camera::PixelsPerUnit() const { return static_cast<float>(screenHeight_) / (2.0f * halfHeight_); }

Rect Camera::ViewRect() const {
  const float hw = HalfWidth();
  return {center_.x - hw, center_.y - halfHeight_, 2.0f * hw, 2.0f * halfHeight_};
}

Rect Camera::SafeAreaWorld() const {
  const Rect view = ViewRect();
  const float unit = 1.0f / PixelsPerUnit();
  // No y flip here: the safe area and the view both start at the bottom-left.
  return {view.x + safeArea_.x * unit, view.y + safeArea_.y * unit, safeArea_.width * unit,
          safeArea_.height * unit};
}

Vec2 Camera::ScreenToWorld(Vec2 pixels) const {
  const Rect view = ViewRect();
  const float unit = 1.0f / PixelsPerUnit();
  // With the defaults, pixel (0, 0) gives (-5.4, 11.7) and pixel (540, 1170) gives the centre (0,
  // 0).
  return {view.x + pixels.x * unit, view.y + view.height - pixels.y * unit};
}

Vec2 Camera::WorldToScreen(Vec2 world) const {
  const Rect view = ViewRect();
  const float ppu = PixelsPerUnit();
  return {(world.x - view.x) * ppu, (view.y + view.height - world.y) * ppu};
}

}  // namespace anvil
