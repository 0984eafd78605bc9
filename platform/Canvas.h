#pragma once
#include "platform/Component.h"
#include "platform/Math.h"

namespace anvil {

class Camera;
class GameObject;

// The root of a tree of interface elements. A canvas with no canvas above it covers the camera's view
// (its object's own anchors, position and scale are ignored); a canvas inside another one lays out like
// any element. Its sorting order is the base of the sorting orders of the elements under it, and a
// CanvasScaler on its object sets the size of one canvas unit.
class Canvas final : public Component {
 public:
  // A canvas with a base sorting order.
  explicit Canvas(int sortingOrder = 0) : sortingOrder_(sortingOrder) { SetPhases(0); }

  // Base sorting order of the elements under this canvas.
  int SortingOrder() const override { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }

  // True when no canvas stands above this one.
  bool IsRoot() const;
  // World units per canvas unit: from the CanvasScaler of the root canvas, one pixel per unit without one.
  float WorldPerUnit() const;
  // The size of the view in canvas units.
  Vec2 CanvasSize() const;

  // The nearest canvas on the object or above it, or nullptr.
  static Canvas* Of(const GameObject& object);
  // The outermost canvas above or on the object, or nullptr.
  static Canvas* RootOf(const GameObject& object);
  // Sorting order of the nearest canvas, 0 outside any canvas.
  static int SortingBase(const GameObject& object);
  // World units per canvas unit for elements on this object (one pixel per unit outside any canvas).
  static float WorldPerUnitAt(const GameObject& object);

 private:
  int sortingOrder_ = 0;
};

// Scales a canvas with the screen: canvas units are chosen so that the reference resolution fills the
// screen's width (match 0), its height (match 1), or a geometric blend between the two.
class CanvasScaler final : public Component {
 public:
  // A scaler for a reference resolution and a match between width (0) and height (1).
  explicit CanvasScaler(Vec2 referenceResolution = {720.0f, 1280.0f}, float matchWidthOrHeight = 0.0f)
      : reference_(referenceResolution), match_(matchWidthOrHeight) {
    SetPhases(0);
  }

  // The canvas size, in canvas units, that the matched side of the screen shows.
  Vec2 ReferenceResolution() const { return reference_; }
  void SetReferenceResolution(Vec2 reference) { reference_ = reference; }
  // 0 matches the width, 1 the height.
  float MatchWidthOrHeight() const { return match_; }
  // Sets the match, clamped to 0..1 (the tall-screen layout sets 0).
  void SetMatchWidthOrHeight(float match);

  // Screen pixels per canvas unit for this camera.
  float ScaleFactor(const Camera& camera) const;

 private:
  Vec2 reference_;
  float match_;
};

// Fits its object's RectTransform to the camera's safe area, whatever that transform's anchors and
// offsets say; follows the camera when its safe area changes. Put it on a child of the root canvas and
// the interface under it inside.
class SafeArea final : public Component {
 public:
  // A passive marker; the layout reads it.
  SafeArea() { SetPhases(0); }

  // The safe area as a part of the whole screen (lower-left corner and size in 0..1): the anchors that
  // fit an element to it under a canvas covering the screen.
  static Rect NormalizedSafeArea(const Camera& camera);
};

}  // namespace anvil
