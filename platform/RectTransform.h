#pragma once
#include <unordered_map>

#include "platform/Component.h"
#include "platform/Math.h"

namespace anvil {

class Canvas;
class Engine;
class RectTransform;

// A resolved element: world point = origin + local * scale, for points relative to the pivot; `local` is
// the rectangle in those coordinates.
struct RectLayout {
  Vec2 origin;
  Vec2 scale;
  Rect local;
};

// The layouts of one pass over many elements (the hit tests of one touch): an element's parents and
// canvas are resolved once for all the elements under them. Valid while no layout, scale, parent or
// camera changes: make one per pass.
class LayoutPass {
 private:
  friend class RectTransform;
  struct Resolved {
    RectLayout layout;
    const Canvas* canvas;  // the nearest canvas at or above the element
  };
  std::unordered_map<const RectTransform*, Resolved> resolved_;
  std::unordered_map<const Canvas*, float> worldPerUnit_;
};

// The layout of an interface element inside its parent's rectangle. Anchors are fractions (0..1) of the
// parent rectangle; the element's corners are the anchor points moved by the offsets, in canvas units
// (see CanvasScaler). The same layout can be read as an anchored position (of the pivot, from the point
// the anchors give for the pivot) plus a size delta (the size beyond the anchors' span). The object's
// local scale scales the element and everything under it around the pivot. The parent rectangle is that
// of the parent object's RectTransform; a root Canvas, or an element whose parent has no RectTransform,
// sits on the camera's view, and an object with a SafeArea on the camera's safe area. Rectangles are
// computed on demand and kept only for the length of one Pass; the object's position is kept at the pivot
// (see SyncTransform).
class RectTransform final : public Component {
 public:
  // A 100 x 100 element centred on its parent.
  RectTransform() { SetPhases(0); }

  // Lower-left and upper-right anchors as fractions of the parent rectangle.
  Vec2 AnchorMin() const { return anchorMin_; }
  Vec2 AnchorMax() const { return anchorMax_; }
  void SetAnchorMin(Vec2 anchor);
  void SetAnchorMax(Vec2 anchor);
  void SetAnchors(Vec2 min, Vec2 max);
  // The pivot as a fraction of the element's own rectangle: (0, 0) lower left, (0.5, 0.5) the centre.
  Vec2 Pivot() const { return pivot_; }
  // Moves the pivot; the anchored position stays, so the rectangle moves around it.
  void SetPivot(Vec2 pivot);
  // Position of the pivot from the anchors' reference point, in canvas units.
  Vec2 AnchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(Vec2 position);
  // Size beyond the span of the anchors, in canvas units (the plain size when both anchors are equal).
  Vec2 SizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vec2 size);
  // Lower-left corner from the lower-left anchor point, in canvas units.
  Vec2 OffsetMin() const;
  // Upper-right corner from the upper-right anchor point, in canvas units.
  Vec2 OffsetMax() const;
  void SetOffsetMin(Vec2 offset);
  void SetOffsetMax(Vec2 offset);
  void SetOffsets(Vec2 min, Vec2 max);
  // Stretches the element over its parent (anchors 0..1) inset by the offsets.
  void Stretch(Vec2 offsetMin = {}, Vec2 offsetMax = {});

  // The element's rectangle in world units, scales included.
  Rect WorldRect() const;
  // The same, with what `pass` already resolved (and adding to it).
  Rect WorldRect(LayoutPass& pass) const;
  // The pivot point in world units.
  Vec2 WorldPivot() const;
  // True when the world point lies inside the element's rectangle (the hit test of images and buttons).
  bool Contains(Vec2 world) const { return WorldRect().Contains(world); }

  // Puts this object and every object under it with a RectTransform at its world pivot, so that
  // GameObject::Position() of an element is its pivot. Runs after every layout change made through this
  // class (an element places itself on enable); call SyncAll after changing the camera.
  void SyncTransform();
  // SyncTransform for every element of the context's scenes.
  static void SyncAll(Engine& engine);

 protected:
  void OnEnable() override { PlaceObject(); }

 private:
  using Layout = RectLayout;
  Layout Resolve(LayoutPass* pass = nullptr) const;
  static Rect ToWorld(const Layout& l);
  void PlaceObject() const;

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 anchoredPosition_{};
  Vec2 sizeDelta_{100.0f, 100.0f};
  Vec2 pivot_{0.5f, 0.5f};
};

}  // namespace anvil
