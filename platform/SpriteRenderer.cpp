/*
 * Works out a sprite's world rectangle; taking absolute values keeps width and height from going
 * negative when a scale mirrors the object.
 */
#include "platform/SpriteRenderer.h"

#include <cmath>

#include "platform/GameObject.h"

namespace anvil {

Rect SpriteRenderer::WorldBounds() const {
  const Vec2 scale = gameObject().WorldScale();
  const Vec2 extent{std::fabs(size_.x * scale.x), std::fabs(size_.y * scale.y)};
  const Vec2 center = gameObject().Position();
  return {center.x - extent.x * 0.5f, center.y - extent.y * 0.5f, extent.x, extent.y};
}

}  // namespace anvil
