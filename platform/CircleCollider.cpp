/*
 * Scales the circle's offset and radius with its object, then tests points by squared distance,
 * which needs no square root and counts the rim as inside.
 */
#include "platform/CircleCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"

namespace anvil {

Vec2 CircleCollider::WorldCenter() const {
  const Vec2 scale = gameObject().WorldScale();
  return gameObject().Position() + offset_ * scale;
}

float CircleCollider::WorldRadius() const {
  const Vec2 scale = gameObject().WorldScale();
  // Absolute values keep the radius from turning negative on a mirrored object.
  return radius_ * std::max(std::fabs(scale.x), std::fabs(scale.y));
}

bool CircleCollider::Contains(Vec2 world) const {
  const float r = WorldRadius();
  return (world - WorldCenter()).LengthSquared() <= r * r;
}

}  // namespace anvil
