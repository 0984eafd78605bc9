/*
 * Checks canvas layout, sorting orders, image fill and camera mapping against rectangles and
 * points worked out by hand, mostly in world units. The fixture sets the screen and safe area
 * first; Load then builds a canvas scene, loads it and steps one frame, and the tests read the
 * results through Rt or the active scene. Several tests change the camera, a transform or a
 * component afterwards and read again, so they also cover layouts that follow later changes. The
 * camera tests at the end need no scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/RectTransform.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"

namespace anvil {
namespace {

// Expected values such as 5.4 have no exact float form and the results come from float arithmetic,
// so they are compared within this margin.
constexpr float kEps = 1e-4f;

// The checks are non-fatal, so one wrong field still lets the others report. A failure points at
// this helper, so `what` has to tell which case it was.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, kEps) << what;
  EXPECT_NEAR(actual.y, expected.y, kEps) << what;
  EXPECT_NEAR(actual.width, expected.width, kEps) << what;
  EXPECT_NEAR(actual.height, expected.height, kEps) << what;
}

// `eps` can be widened for pixel values, which are much larger than world units and so carry
// larger float errors.
void ExpectVec(Vec2 actual, Vec2 expected, const std::string& what, float eps = kEps) {
  EXPECT_NEAR(actual.x, expected.x, eps) << what;
  EXPECT_NEAR(actual.y, expected.y, eps) << what;
}

// A 1080 x 2340 screen at 100 pixels per world unit (view x -5.4..5.4, y -11.7..11.7) with a safe area
// that leaves out 100 pixels at the top and the bottom (y -10.7..10.7). The canvas scaler's reference
// of 540 x 1170 makes one canvas unit 2 pixels, 0.02 world units.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Camera& camera = Camera::Of(engine_);
    camera.SetScreenSize(1080, 2340);
    // The rectangle is in pixels with y counted from the bottom: 100 + 2140 = 2240, which leaves
    // the top 100 of 2340 pixels out.
    camera.SetSafeArea({0.0f, 100.0f, 1080.0f, 2140.0f});
  }

  // Builds a scene with Canvas/Safe (a SafeArea) and lets `build` add elements under Safe.
  void Load(const std::function<void(Scene&, GameObject& safe)>& build) {
    // `build` is captured by reference, so the scene has to be built while Load is still running;
    // LoadSceneNow below does that.
    engine_.RegisterScene("Ui", [&](Scene& scene) {
      GameObject& canvas = scene.CreateObject("Canvas");
      canvas.AddComponent<RectTransform>();
      // The 10 is the base that SortingOrdersAddTheNearestCanvas expects to be added to the orders
      // of elements below.
      canvas.AddComponent<Canvas>(10);
      // Match 0 scales by width alone: 1080 / 540 = 2 pixels per canvas unit. The height gives the
      // same 2340 / 1170 = 2.
      canvas.AddComponent<CanvasScaler>(Vec2{540.0f, 1170.0f}, 0.0f);
      GameObject& safe = canvas.CreateChild("Safe");
      // Anchors that would put it elsewhere: the safe area decides.
      safe.AddComponent<RectTransform>().SetAnchors({0.2f, 0.2f}, {0.3f, 0.3f});
      safe.AddComponent<SafeArea>();
      build(scene, safe);
    });
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(engine_.LoadSceneNow("Ui"));
    engine_.Step(1.0f / 60.0f);
  }

  // `path` runs from the root object with slashes, as in "Canvas/Safe/Panel". The object must
  // exist and have a RectTransform, since the result is a reference into the scene.
  RectTransform& Rt(const std::string& path) {
    GameObject* o = engine_.ActiveScene()->Find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o->GetComponent<RectTransform>();
  }

  // The fixture is made anew for each test, so the scene name "Ui" can be registered every time
  // and camera changes don't carry over.
  Engine engine_{7};
};

TEST_F(UiTest, ElementsLayOutFromAnchorsAndOffsetsInsideTheSafeArea) {
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot;
    bool byOffsets;  // offsets (a, b) or anchored position a and size delta b
    Vec2 a, b;
    Rect expected;
  };
  // In "stretch", offset min (10, 20) is 0.2 and 0.4 world units, moving the safe area's corner
  // (-5.4, -10.7) to (-5.2, -10.3). In "corner", the pivot lands at (5.4 - 0.2, 10.7 - 0.2) =
  // (5.2, 10.5), and taking off the 2 x 1 size gives (3.2, 9.5).
  const Case cases[] = {
      {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, true, {10, 20}, {-30, -40}, {-5.2f, -10.3f, 10.0f, 20.2f}},
      {"corner", {1, 1}, {1, 1}, {1, 1}, false, {-10, -10}, {100, 50}, {3.2f, 9.5f, 2.0f, 1.0f}},
      {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, false, {0, 50}, {200, 100}, {-2.0f, 0.0f, 4.0f, 2.0f}},
      {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, false, {0, 0}, {0, 150}, {-5.4f, -10.7f, 10.8f, 3.0f}},
      {"left half", {0, 0}, {0.5f, 1}, {0, 0}, true, {0, 0}, {0, 0}, {-5.4f, -10.7f, 5.4f, 21.4f}},
  };
  Load([&](Scene&, GameObject& safe) {
    for (const Case& c : cases) {
      auto& rt = safe.CreateChild(c.name).AddComponent<RectTransform>();
      // Anchors and pivot come first because the offsets, position and size delta below are
      // measured against them.
      rt.SetAnchors(c.anchorMin, c.anchorMax);
      rt.SetPivot(c.pivot);
      if (c.byOffsets) {
        rt.SetOffsets(c.a, c.b);
      } else {
        rt.SetAnchoredPosition(c.a);
        rt.SetSizeDelta(c.b);
      }
    }
  });
  ExpectRect(Rt("Canvas/Safe").WorldRect(), {-5.4f, -10.7f, 10.8f, 21.4f}, "safe area");
  for (const Case& c : cases) ExpectRect(Rt(std::string("Canvas/Safe/") + c.name).WorldRect(), c.expected, c.name);

  // The two ways of reading a layout agree.
  const RectTransform& stretch = Rt("Canvas/Safe/stretch");
  ExpectVec(stretch.OffsetMin(), {10, 20}, "offset min");
  ExpectVec(stretch.OffsetMax(), {-30, -40}, "offset max");
  // Size delta is offset max minus offset min: -30 - 10 = -40 and -40 - 20 = -60. It is negative
  // because the element is smaller than the area its anchors span.
  ExpectVec(stretch.SizeDelta(), {-40, -60}, "size delta");
  const RectTransform& corner = Rt("Canvas/Safe/corner");
  // Read the other way: with the pivot at the upper right, offset max is the anchored position
  // (-10, -10), and offset min is that less the size (100, 50).
  ExpectVec(corner.OffsetMin(), {-110, -60}, "corner offset min");
  ExpectVec(corner.OffsetMax(), {-10, -10}, "corner offset max");
}

// The panel is 4 x 2 world units centred on (0, 1), so it spans -2..2 by 0..2. The children are
// checked against that rectangle, then again after the panel is scaled and after its pivot moves.
TEST_F(UiTest, NestedElementsUseTheParentRectAndItsScaleAroundThePivot) {
  Load([&](Scene&, GameObject& safe) {
    auto& panel = safe.CreateChild("Panel");
    auto& rt = panel.AddComponent<RectTransform>();
    rt.SetSizeDelta({200, 100});
    rt.SetAnchoredPosition({0, 50});
    panel.CreateChild("Fill").AddComponent<RectTransform>().Stretch({10, 10}, {-10, -10});
    auto& corner = panel.CreateChild("Corner").AddComponent<RectTransform>();
    corner.SetAnchors({1, 1}, {1, 1});
    corner.SetPivot({1, 1});
    corner.SetSizeDelta({50, 25});
  });
  ExpectRect(Rt("Canvas/Safe/Panel/Fill").WorldRect(), {-1.8f, 0.2f, 3.6f, 1.6f}, "inset");
  ExpectRect(Rt("Canvas/Safe/Panel/Corner").WorldRect(), {1.0f, 1.5f, 1.0f, 0.5f}, "corner");

  // Half scale around the centre pivot (0, 1).
  engine_.ActiveScene()->Find("Canvas/Safe/Panel")->SetLocalScale({0.5f, 0.5f});
  ExpectRect(Rt("Canvas/Safe/Panel").WorldRect(), {-1.0f, 0.5f, 2.0f, 1.0f}, "scaled panel");
  // The inset shrinks with the panel: 10 units are now 0.1 instead of 0.2, so the left edge is
  // -1.0 + 0.1 = -0.9.
  ExpectRect(Rt("Canvas/Safe/Panel/Fill").WorldRect(), {-0.9f, 0.6f, 1.8f, 0.8f}, "scaled inset");
  ExpectRect(Rt("Canvas/Safe/Panel/Corner").WorldRect(), {0.5f, 1.25f, 0.5f, 0.25f}, "scaled corner");

  // With the pivot at the lower-left corner (now at (0, 1)) the scale keeps that corner in place.
  Rt("Canvas/Safe/Panel").SetPivot({0, 0});
  // The anchored position did not change, so the new pivot, the lower-left corner, takes the place
  // at (0, 1) where the centre was.
  ExpectRect(Rt("Canvas/Safe/Panel").WorldRect(), {0.0f, 1.0f, 2.0f, 1.0f}, "scaled from the corner");
  ExpectRect(Rt("Canvas/Safe/Panel/Corner").WorldRect(), {1.5f, 1.75f, 0.5f, 0.25f}, "corner of that");
}

// Compares reading with a shared LayoutPass against reading without one, so it needs no expected
// numbers of its own.
TEST_F(UiTest, OnePassOverManyElementsGivesTheRectanglesOfEachAlone) {
  Load([&](Scene&, GameObject& safe) {
    auto& panel = safe.CreateChild("Panel");
    panel.AddComponent<RectTransform>().SetSizeDelta({300, 200});
    // Different scales per axis make a mix-up of width and height show in the result.
    panel.SetLocalScale({0.5f, 2.0f});
    auto& row = panel.CreateChild("Row");
    row.AddComponent<RectTransform>().Stretch({10, 10}, {-10, -100});
    auto& button = row.CreateChild("Button").AddComponent<RectTransform>();
    // Anchored along the row's whole right edge: the width is the 60 of the size delta, while the
    // height is the row's 90 less 20.
    button.SetAnchors({1, 0}, {1, 1});
    button.SetPivot({1, 0.5f});
    button.SetSizeDelta({60, -20});
    // A canvas of its own under the panel, and an element under that.
    auto& inner = panel.CreateChild("Inner");
    inner.AddComponent<RectTransform>().SetAnchoredPosition({40, -30});
    inner.AddComponent<Canvas>(30);
    inner.CreateChild("Badge").AddComponent<RectTransform>().SetSizeDelta({20, 20});
  });
  LayoutPass pass;
  // The order is mixed on purpose for one shared pass: Button comes before Row and Panel, and
  // Badge before Inner, so a result must not depend on parents being asked for first.
  for (const char* path : {"Canvas", "Canvas/Safe", "Canvas/Safe/Panel/Row/Button", "Canvas/Safe/Panel/Row",
                           "Canvas/Safe/Panel", "Canvas/Safe/Panel/Inner/Badge", "Canvas/Safe/Panel/Inner"}) {
    ExpectRect(Rt(path).WorldRect(pass), Rt(path).WorldRect(), path);
  }
}

TEST_F(UiTest, SafeAreaFollowsTheCameraAndCanBeSwitchedOff) {
  Load([&](Scene&, GameObject& safe) { safe.CreateChild("Fill").AddComponent<RectTransform>().Stretch(); });
  // No frame is stepped after this, so the layout has to pick up the new area when it is read. 200
  // pixels from the bottom is -11.7 + 2 = -9.7, and 40 from the left is -5.4 + 0.4 = -5.0.
  Camera::Of(engine_).SetSafeArea({40.0f, 200.0f, 1000.0f, 2000.0f});
  ExpectRect(Rt("Canvas/Safe/Fill").WorldRect(), {-5.0f, -9.7f, 10.0f, 20.0f}, "new safe area");

  // Without its SafeArea the object lays out by its own anchors again.
  GameObject* safe = engine_.ActiveScene()->Find("Canvas/Safe");
  safe->GetComponent<SafeArea>()->SetEnabled(false);
  // Load gave this object anchors of 0.2 to 0.3, which count once SafeArea is off; stretching
  // makes it fill the canvas.
  safe->GetComponent<RectTransform>()->Stretch();
  ExpectRect(Rt("Canvas/Safe/Fill").WorldRect(), {-5.4f, -11.7f, 10.8f, 23.4f}, "whole view");

  // A static calculation from the camera, so the disabled component does not affect it. Pixels are
  // divided by the screen size, giving fractions from 0 to 1.
  const Rect n = SafeArea::NormalizedSafeArea(Camera::Of(engine_));
  ExpectRect(n, {40.0f / 1080.0f, 200.0f / 2340.0f, 1000.0f / 1080.0f, 2000.0f / 2340.0f}, "normalised");
}

TEST_F(UiTest, ScalerBlendsWidthAndHeightMatch) {
  struct Case {
    int width, height;
    Vec2 reference;
    float match;
    float pixelsPerUnit;
  };
  // The blend is geometric. In the last case the ratios are 0.5 and 2, and the square root of
  // their product is 1, where a plain average would give 1.25.
  const Case cases[] = {
      {1080, 2340, {720, 1280}, 0.0f, 1.5f},
      {1080, 2340, {720, 1280}, 1.0f, 2340.0f / 1280.0f},
      {1080, 2340, {720, 1280}, 0.5f, std::sqrt(1.5f * 2340.0f / 1280.0f)},
      {540, 2160, {1080, 1080}, 0.5f, 1.0f},  // half as wide, twice as tall
  };
  for (const Case& c : cases) {
    Camera camera;
    camera.SetScreenSize(c.width, c.height);
    const CanvasScaler scaler(c.reference, c.match);
    EXPECT_NEAR(scaler.ScaleFactor(camera), c.pixelsPerUnit, kEps) << c.width << "x" << c.height << " " << c.match;
  }

  Load([](Scene&, GameObject&) {});
  Canvas& canvas = *engine_.ActiveScene()->Find("Canvas")->GetComponent<Canvas>();
  ExpectVec(canvas.CanvasSize(), {540, 1170}, "canvas size");
  auto& scaler = *canvas.gameObject().GetComponent<CanvasScaler>();
  scaler.SetReferenceResolution({720, 1280});
  // The width ratio is 1080 / 720 = 1.5 pixels per unit, so the height becomes 2340 / 1.5 = 1560
  // units and not the reference's 1280.
  ExpectVec(canvas.CanvasSize(), {720, 1560}, "canvas size matching the width");
  scaler.SetMatchWidthOrHeight(7.0f);  // clamped to 1: the height
  ExpectVec(canvas.CanvasSize(), {1080.0f * 1280.0f / 2340.0f, 1280}, "canvas size matching the height");
}

// Checks that an object's Position is its element's pivot in the world, and that a child without a
// RectTransform moves along with its parent.
TEST_F(UiTest, ObjectPositionsFollowTheLayout) {
  Load([&](Scene&, GameObject& safe) {
    auto& panel = safe.CreateChild("Panel");
    panel.AddComponent<RectTransform>().SetAnchoredPosition({100, 0});
    auto& counter = panel.CreateChild("Counter").AddComponent<RectTransform>();
    counter.SetAnchors({0, 1}, {0, 1});
    counter.SetPivot({0, 1});
    panel.CreateChild("Sparkle");  // not an element: rides on the panel's position
  });
  Scene& scene = *engine_.ActiveScene();
  GameObject& counter = *scene.Find("Canvas/Safe/Panel/Counter");
  // Panel centre (2, 0), 2 x 2 world units: the counter's pivot is the panel's upper-left corner.
  ExpectVec(counter.Position(), {1.0f, 1.0f}, "counter");
  ExpectVec(scene.Find("Canvas/Safe/Panel/Sparkle")->Position(), {2.0f, 0.0f}, "sparkle");

  Rt("Canvas/Safe/Panel").SetAnchoredPosition({-100, 50});
  // The panel centre is now (-2, 1), and the counter stays 1 left of it and 1 above.
  ExpectVec(counter.Position(), {-3.0f, 2.0f}, "counter after the panel moved");
  ExpectVec(scene.Find("Canvas/Safe/Panel/Sparkle")->Position(), {-2.0f, 1.0f}, "sparkle after the panel moved");

  Camera::Of(engine_).SetCenter({0.0f, 5.0f});
  // Moving the camera touches no transform, so positions are synced for the whole engine before
  // they are read; the view's 5 units up turn y from 2 into 7.
  RectTransform::SyncAll(engine_);
  ExpectVec(counter.Position(), {-3.0f, 7.0f}, "counter after the camera moved");
  ExpectVec(counter.Position(), counter.GetComponent<RectTransform>()->WorldPivot(), "pivot");
}

TEST_F(UiTest, SortingOrdersAddTheNearestCanvas) {
  Load([&](Scene&, GameObject& safe) {
    auto& icon = safe.CreateChild("Icon");
    icon.AddComponent<RectTransform>();
    icon.AddComponent<Image>().SetSortingOrder(3);
    // The button is given no order of its own but is expected to report 13, like the image beside
    // it.
    icon.AddComponent<Button>();
    auto& label = safe.CreateChild("Label");
    label.AddComponent<RectTransform>();
    label.AddComponent<Text>("12.50 A");
    safe.CreateChild("Plain").AddComponent<Button>();
    auto& popup = safe.CreateChild("Popup");
    popup.AddComponent<RectTransform>().Stretch();
    popup.AddComponent<Canvas>(40);
    auto& inner = popup.CreateChild("Inner");
    inner.AddComponent<RectTransform>();
    inner.AddComponent<Image>().SetSortingOrder(2);
  });
  Scene& scene = *engine_.ActiveScene();
  EXPECT_EQ(scene.Find("Canvas/Safe/Icon")->GetComponent<Image>()->SortingOrder(), 13);
  EXPECT_EQ(scene.Find("Canvas/Safe/Icon")->GetComponent<Button>()->SortingOrder(), 13);
  EXPECT_EQ(scene.Find("Canvas/Safe/Label")->GetComponent<Text>()->SortingOrder(), 10);
  EXPECT_EQ(scene.Find("Canvas/Safe/Plain")->GetComponent<Button>()->SortingOrder(), 10);
  // Only the nearest canvas counts: 40 + 2 = 42, without the outer canvas's 10.
  EXPECT_EQ(scene.Find("Canvas/Safe/Popup/Inner")->GetComponent<Image>()->SortingOrder(), 42);
  // A canvas inside another lays out like an element: it is not put back on the whole view.
  ExpectRect(Rt("Canvas/Safe/Popup").WorldRect(), {-5.4f, -10.7f, 10.8f, 21.4f}, "inner canvas");
}

TEST_F(UiTest, FillCutsTheRectangleFromItsOrigin) {
  struct Case {
    FillMethod method;
    int origin;
    Rect expected;
  };
  // The image is 4 x 2 world units with its lower-left corner at (-2, 0); a quarter is shown.
  const Case cases[] = {
      {FillMethod::Horizontal, 0, {-2.0f, 0.0f, 1.0f, 2.0f}}, {FillMethod::Horizontal, 1, {1.0f, 0.0f, 1.0f, 2.0f}},
      {FillMethod::Vertical, 0, {-2.0f, 0.0f, 4.0f, 0.5f}},   {FillMethod::Vertical, 1, {-2.0f, 1.5f, 4.0f, 0.5f}},
      {FillMethod::Radial360, 2, {-2.0f, 0.0f, 4.0f, 2.0f}},  {FillMethod::None, 0, {-2.0f, 0.0f, 4.0f, 2.0f}},
  };
  Load([&](Scene&, GameObject& safe) {
    auto& bar = safe.CreateChild("Bar");
    auto& rt = bar.AddComponent<RectTransform>();
    rt.SetSizeDelta({200, 100});
    rt.SetAnchoredPosition({0, 50});
    bar.AddComponent<Image>("bar");
  });
  Image& image = *engine_.ActiveScene()->Find("Canvas/Safe/Bar")->GetComponent<Image>();
  // Set once for all cases: changing the method or origin must leave the amount alone.
  image.SetFillAmount(0.25f);
  for (const Case& c : cases) {
    image.SetFillMethod(c.method);
    image.SetFillOrigin(c.origin);
    ExpectRect(image.FilledRect(), c.expected, std::to_string(static_cast<int>(c.method)) + "/" +
                                                   std::to_string(c.origin));
  }
  // Amounts outside 0..1 are clamped to the nearer end, so exact comparison is fine here.
  image.SetFillAmount(1.5f);
  EXPECT_EQ(image.FillAmount(), 1.0f);
  image.SetFillAmount(-0.5f);
  EXPECT_EQ(image.FillAmount(), 0.0f);
}

TEST(CameraTest, ScreenAndWorldPointsRoundTrip) {
  Camera camera;
  // Defaults: the top-left pixel is the view's upper-left corner, the middle pixel its centre.
  ExpectVec(camera.ScreenToWorld({0, 0}), {-5.4f, 11.7f}, "top left");
  ExpectVec(camera.ScreenToWorld({540, 1170}), {0, 0}, "middle");
  ExpectVec(camera.ScreenToWorld({1080, 2340}), {5.4f, -11.7f}, "bottom right");

  // The window's half-size screen shows the same world.
  camera.SetScreenSize(540, 1170);
  // 1170 pixels over 23.4 units is 50 pixels per unit, so the point lies 2.7 right of the left
  // edge and 5.85 below the top.
  ExpectVec(camera.ScreenToWorld({135, 292.5f}), {-2.7f, 5.85f}, "window quarter");

  camera.SetCenter({3.0f, -2.0f});
  // The view is now 10 units high on 1170 pixels: 117 pixels per unit, spanning y -7 to 3.
  camera.SetHalfHeight(5.0f);
  // The last point lies far outside the view, so the conversion must not clamp to the screen.
  for (Vec2 p : {Vec2{0, 0}, Vec2{1.25f, -7.5f}, Vec2{3.0f, -2.0f}, Vec2{-40.0f, 13.0f}}) {
    ExpectVec(camera.ScreenToWorld(camera.WorldToScreen(p)), p, "round trip");
  }
  for (Vec2 px : {Vec2{0, 0}, Vec2{17, 1000}, Vec2{540, 1170}}) {
    // Near 1170 neighbouring floats are about 1.2e-4 apart, more than kEps, hence the wider
    // margin.
    ExpectVec(camera.WorldToScreen(camera.ScreenToWorld(px)), px, "pixel round trip", 1e-3f);
  }
  // The safe area is measured from the bottom: 117 pixels up is 1 world unit above the view's bottom.
  camera.SetSafeArea({0.0f, 117.0f, 540.0f, 1000.0f});
  // The left edge is the centre minus half the width, 270 / 117 = 540 / 234 units; the bottom is
  // -7 + 1 = -6.
  ExpectRect(camera.SafeAreaWorld(), {3.0f - 540.0f / 234.0f, -6.0f, 540.0f / 117.0f, 1000.0f / 117.0f},
             "safe area");
}

// The camera is a service of its engine: changing one engine's camera leaves the other at its
// default, and Of returns the same object as Service.
TEST(CameraTest, EachEngineHasItsOwnCamera) {
  Engine a(1);
  Engine b(1);
  Camera::Of(a).SetHalfHeight(3.0f);
  EXPECT_EQ(&Camera::Of(a), a.Service<Camera>());
  EXPECT_EQ(Camera::Of(a).HalfHeight(), 3.0f);
  EXPECT_EQ(Camera::Of(b).HalfHeight(), Camera::kDefaultHalfHeight);
}

}  // namespace
}  // namespace anvil
