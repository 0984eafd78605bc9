/*
 * Computes where an element sits by resolving its parents first, up to a root canvas or the camera
 * view, and expressing its own corners in the parent's pivot coordinates. The setters store
 * anchors, offsets or pivot and then place this object and the elements under it again, so object
 * positions follow from the layout and not the reverse. A LayoutPass shares resolved parents and
 * canvas scales between calls; without one, each call walks the parents afresh.
 */
#include "platform/RectTransform.h"

#include <algorithm>
#include <vector>

#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace anvil {

void RectTransform::SetAnchorMin(Vec2 anchor) {
  anchorMin_ = anchor;
  SyncTransform();
}

void RectTransform::SetAnchorMax(Vec2 anchor) {
  anchorMax_ = anchor;
  SyncTransform();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  anchorMin_ = min;
  anchorMax_ = max;
  SyncTransform();
}

void RectTransform::SetPivot(Vec2 pivot) {
  pivot_ = pivot;
  SyncTransform();
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
  anchoredPosition_ = position;
  SyncTransform();
}

void RectTransform::SetSizeDelta(Vec2 size) {
  sizeDelta_ = size;
  SyncTransform();
}

// Both offsets derive from position, size and pivot: position 10, size 100 and pivot 0.5 give
// corners at -40 and 60, and SetOffsets turns those two back into 10 and 100.
Vec2 RectTransform::OffsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }

Vec2 RectTransform::OffsetMax() const { return anchoredPosition_ + sizeDelta_ * (Vec2{1.0f, 1.0f} - pivot_); }

void RectTransform::SetOffsets(Vec2 min, Vec2 max) {
  // Corners relative to the anchor points: the size delta is their spread and the pivot sits between.
  sizeDelta_ = max - min;
  anchoredPosition_ = min + sizeDelta_ * pivot_;
  SyncTransform();
}

// The other corner is read before SetOffsets changes anything, so it stays where it was while size
// and anchored position both adjust.
void RectTransform::SetOffsetMin(Vec2 offset) { SetOffsets(offset, OffsetMax()); }

void RectTransform::SetOffsetMax(Vec2 offset) { SetOffsets(OffsetMin(), offset); }

void RectTransform::Stretch(Vec2 offsetMin, Vec2 offsetMax) {
  anchorMin_ = {0.0f, 0.0f};
  anchorMax_ = {1.0f, 1.0f};
  SetOffsets(offsetMin, offsetMax);
}

RectTransform::Layout RectTransform::Resolve(LayoutPass* pass) const {
  if (pass) {
    if (auto it = pass->resolved_.find(this); it != pass->resolved_.end()) return it->second.layout;
  }
  const GameObject& self = gameObject();
  const Camera& camera = Camera::Of(self.GetEngine());
  const Rect view = camera.ViewRect();
  const Vec2 viewCenter = view.Center();
  const Layout screen{
      viewCenter, {1.0f, 1.0f}, {view.x - viewCenter.x, view.y - viewCenter.y, view.width, view.height}};

  const Canvas* own = self.GetComponent<Canvas>();
  if (own && own->IsRoot()) {
    if (pass) pass->resolved_[this] = {screen, own};
    return screen;
  }

  const GameObject* parentObject = self.Parent();
  const RectTransform* parent = parentObject ? parentObject->GetComponent<RectTransform>() : nullptr;
  const Layout outer = parent ? parent->Resolve(pass) : screen;

  // The nearest canvas: this object's, else the one its parent element already found.
  const Canvas* canvas = own;
  // The entry is present because the parent was resolved with this same pass just above, and each
  // way out of Resolve leaves one.
  if (!canvas && pass && parent) canvas = pass->resolved_.at(parent).canvas;
  if (!canvas) canvas = Canvas::Of(self);

  // The element's rectangle in the parent's pivot coordinates.
  Vec2 min;
  Vec2 max;
  if (const SafeArea* safe = self.GetComponent<SafeArea>(); safe && safe->Enabled()) {
    // The safe area is in world units, so it goes through the inverse of origin + local * scale;
    // anchors and offsets are not used. A negative scale swaps the corners, hence the min and max.
    const Rect s = camera.SafeAreaWorld();
    const Vec2 a = (Vec2{s.x, s.y} - outer.origin) / outer.scale;
    const Vec2 b = (Vec2{s.x + s.width, s.y + s.height} - outer.origin) / outer.scale;
    min = {std::min(a.x, b.x), std::min(a.y, b.y)};
    max = {std::max(a.x, b.x), std::max(a.y, b.y)};
  } else {
    // World units per canvas unit; with no canvas one unit counts as one screen pixel.
    float k = 1.0f / camera.PixelsPerUnit();
    if (canvas && pass) {
      auto [at, added] = pass->worldPerUnit_.try_emplace(canvas, 0.0f);
      if (added) at->second = canvas->WorldPerUnit();
      k = at->second;
    } else if (canvas) {
      k = canvas->WorldPerUnit();
    }
    const Vec2 base{outer.local.x, outer.local.y};
    const Vec2 span{outer.local.width, outer.local.height};
    min = base + anchorMin_ * span + OffsetMin() * k;
    max = base + anchorMax_ * span + OffsetMax() * k;
  }
  const Vec2 pivotPoint = min + (max - min) * pivot_;
  Layout layout;
  // The origin takes the parent's scale alone, so the element's own scale grows it around a fixed
  // pivot. With parent origin 0 and scale 2, corners 1 and 3, pivot 0.5 and own scale 3, the
  // origin is 4 and the world span is -2 to 10.
  layout.origin = outer.origin + pivotPoint * outer.scale;
  layout.scale = outer.scale * self.LocalScale();
  layout.local = {min.x - pivotPoint.x, min.y - pivotPoint.y, max.x - min.x, max.y - min.y};
  if (pass) pass->resolved_[this] = {layout, canvas};
  return layout;
}

Rect RectTransform::ToWorld(const Layout& l) {
  const Vec2 a = l.origin + Vec2{l.local.x, l.local.y} * l.scale;
  const Vec2 b = l.origin + Vec2{l.local.x + l.local.width, l.local.y + l.local.height} * l.scale;
  const float x0 = std::min(a.x, b.x);
  const float y0 = std::min(a.y, b.y);
  return {x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0};
}

Rect RectTransform::WorldRect() const { return ToWorld(Resolve()); }

Rect RectTransform::WorldRect(LayoutPass& pass) const { return ToWorld(Resolve(&pass)); }

Vec2 RectTransform::WorldPivot() const { return Resolve().origin; }

void RectTransform::PlaceObject() const { gameObject().SetPosition(WorldPivot()); }

void RectTransform::SyncTransform() {
  std::vector<RectTransform*> elements;
  gameObject().GetComponentsInChildren(elements, true);
  // Parents come before their children, so each object is placed under an already placed parent.
  for (RectTransform* e : elements) e->PlaceObject();
}

void RectTransform::SyncAll(Engine& engine) {
  engine.ForEachObject([](GameObject& o) {
    if (const RectTransform* e = o.GetComponent<RectTransform>()) e->PlaceObject();
  });
}

}  // namespace anvil
