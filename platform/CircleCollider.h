#pragma once
#include "platform/Component.h"
#include "platform/Math.h"

namespace anvil {

// A touch and overlap circle in world space, centred at the object's position plus an offset; its radius
// scales with the object's world scale (the larger axis).
class CircleCollider final : public Component {
 public:
  explicit CircleCollider(float radius = 0.5f, Vec2 offset = {}) : radius_(radius), offset_(offset) {
    SetPhases(0);
  }

  float Radius() const { return radius_; }
  void SetRadius(float r) { radius_ = r; }
  Vec2 Offset() const { return offset_; }
  void SetOffset(Vec2 o) { offset_ = o; }

  // Centre in world units.
  Vec2 WorldCenter() const;
  // Radius in world units.
  float WorldRadius() const;
  // True when the world point lies inside the circle.
  bool Contains(Vec2 world) const;

 private:
  float radius_;
  Vec2 offset_;
};

}  // namespace anvil
