/*
 * Works out how canvas units map to world units, and which canvas rules an object. The static
 * lookups walk up the parents, and every size then rests on the outermost canvas: its enabled
 * CanvasScaler gives pixels per canvas unit, and the camera's pixels per world unit divides that.
 * Nested canvases thus share the root's scale but keep their own sorting order.
 */
#include "platform/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/Camera.h"
#include "platform/GameObject.h"

namespace anvil {

// The search starts at the parent because Of also looks at the object itself and would find this
// canvas.
bool Canvas::IsRoot() const {
  const GameObject* parent = gameObject().Parent();
  return !parent || !Of(*parent);
}

float Canvas::WorldPerUnit() const {
  const Camera& camera = Camera::Of(GetEngine());
  const Canvas* root = RootOf(gameObject());
  const CanvasScaler* scaler = root ? root->gameObject().GetComponent<CanvasScaler>() : nullptr;
  const float pixelsPerUnit = scaler && scaler->Enabled() ? scaler->ScaleFactor(camera) : 1.0f;
  // Screen pixels cancel out: 1.5 pixels per canvas unit over 100 pixels per world unit gives
  // 0.015.
  return pixelsPerUnit / camera.PixelsPerUnit();
}

Vec2 Canvas::CanvasSize() const {
  const Rect view = Camera::Of(GetEngine()).ViewRect();
  const float k = WorldPerUnit();
  return {view.width / k, view.height / k};
}

Canvas* Canvas::Of(const GameObject& object) { return object.GetComponentInParent<Canvas>(); }

Canvas* Canvas::RootOf(const GameObject& object) {
  Canvas* root = nullptr;
  for (const GameObject* o = &object; o; o = o->Parent()) {
    // There is no early exit, so the last canvas found is the outermost.
    if (auto* c = o->GetComponent<Canvas>()) root = c;
  }
  return root;
}

int Canvas::SortingBase(const GameObject& object) {
  const Canvas* canvas = Of(object);
  return canvas ? canvas->SortingOrder() : 0;
}

float Canvas::WorldPerUnitAt(const GameObject& object) {
  if (const Canvas* canvas = Of(object)) return canvas->WorldPerUnit();
  return 1.0f / Camera::Of(object.GetEngine()).PixelsPerUnit();
}

void CanvasScaler::SetMatchWidthOrHeight(float match) { match_ = std::clamp(match, 0.0f, 1.0f); }

float CanvasScaler::ScaleFactor(const Camera& camera) const {
  if (reference_.x <= 0.0f || reference_.y <= 0.0f) return 1.0f;
  // Blend in log space so that a screen twice as wide and half as tall as the reference gives 1 at 0.5.
  const float logWidth = std::log2(static_cast<float>(camera.ScreenWidth()) / reference_.x);
  const float logHeight = std::log2(static_cast<float>(camera.ScreenHeight()) / reference_.y);
  // Clamped again because the constructor stores its match as given.
  const float m = std::clamp(match_, 0.0f, 1.0f);
  return std::exp2(logWidth + (logHeight - logWidth) * m);
}

Rect SafeArea::NormalizedSafeArea(const Camera& camera) {
  const Rect s = camera.SafeArea();
  const float w = static_cast<float>(camera.ScreenWidth());
  const float h = static_cast<float>(camera.ScreenHeight());
  return {s.x / w, s.y / h, s.width / w, s.height / h};
}

}  // namespace anvil
