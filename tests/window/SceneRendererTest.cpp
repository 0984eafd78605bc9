/*
 * Builds small scenes, draws them into a picture in memory and judges the result by single pixels.
 * Most tests hand a builder to the fixture's Draw, which registers and loads the scene, steps the
 * engine once and renders it; then they sample points worked out from the camera's scale. Shapes
 * have plain red, green or blue colours, so one pixel tells which object is on top or whether the
 * background shows.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/window/SceneRenderer.h"
#include "app/window/SpriteFactory.h"
#include "app/window/TextRenderer.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/RectTransform.h"
#include "platform/SpriteRenderer.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"

namespace anvil {
namespace {

// The default camera shows 10.8 x 23.4 world units; a 108 x 234 picture puts 10 pixels on a unit, so
// world (0, 0) is pixel (54, 117) and an interface unit (outside any canvas) is a tenth of a pixel.
constexpr int kW = 108, kH = 234;

class SceneRendererTest : public ::testing::Test {
 protected:
  SceneRendererTest() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    sprites_ = std::make_unique<SpriteFactory>(renderer_, text_, std::filesystem::path{});
    scene_ = std::make_unique<SceneRenderer>(renderer_, *sprites_, text_);
  }
  // The scene renderer and the sprites depend on the renderer, and the renderer on the surface, so
  // they are released in that order, before the members' own destructors would run.
  ~SceneRendererTest() override {
    scene_.reset();
    sprites_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }

  // Builds the scene, runs one frame and draws it.
  void Draw(std::function<void(Scene&)> build) {
    engine_.RegisterScene("T", std::move(build));
    // A fatal assertion leaves only this method, so after a failed load the calling test still
    // goes on to its pixel checks.
    ASSERT_TRUE(engine_.LoadSceneNow("T"));
    engine_.Step(1.0f / 60.0f);
    scene_->Draw(engine_, {0, 0, kW, kH});
  }
  SDL_Color At(int x, int y) const {
    // The pitch is in bytes and each pixel is a 32-bit ARGB value, so pitch / 4 is the length of a
    // row in pixels. Alpha is not read; the result is given as opaque.
    const uint32_t p = static_cast<uint32_t*>(surface_->pixels)[y * surface_->pitch / 4 + x];
    return {static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8), static_cast<Uint8>(p), 255};
  }
  // The match is exact, so a pixel only partly covered at an edge is not clear. Sample points
  // should keep away from edges.
  bool IsClear(int x, int y) const {
    const SDL_Color c = At(x, y);
    return c.r == SceneRenderer::kClear.r && c.g == SceneRenderer::kClear.g && c.b == SceneRenderer::kClear.b;
  }
  // The limits leave some room for blending and shading, but a mix of two shapes' colours fails
  // both this and IsGreen.
  static bool IsRed(SDL_Color c) { return c.r > 200 && c.g < 60 && c.b < 60; }
  static bool IsGreen(SDL_Color c) { return c.g > 200 && c.r < 60 && c.b < 60; }

  // With ten interface units to a pixel, the default 400 x 400 is a square of 40 pixels around the
  // centre (54, 117), reaching 20 pixels each way. The scene owns the object; the reference is for
  // setting up the image while building.
  static Image& Square(Scene& s, Color color, Vec2 canvasSize = {400.0f, 400.0f}) {
    GameObject& o = s.CreateObject("Square");
    o.AddComponent<RectTransform>().SetSizeDelta(canvasSize);
    return o.AddComponent<Image>("", color);
  }

  Engine engine_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  TextRenderer text_;
  std::unique_ptr<SpriteFactory> sprites_;
  std::unique_ptr<SceneRenderer> scene_;
};

TEST_F(SceneRendererTest, ASpriteIsDrawnWhereTheCameraSeesIt) {
  Draw([](Scene& s) {
    GameObject& o = s.CreateObject("Sprite");
    o.SetLocalPosition({2.0f, 0.0f});
    o.AddComponent<SpriteRenderer>("shade").SetColor({1, 0, 0, 1});
  });
  // World x = 2 is pixel 54 + 20 = 74, and the sprite covers about 69 to 79. The two clear points,
  // 54 and 84, lie on either side of it.
  EXPECT_TRUE(IsRed(At(74, 117)));  // world (2, 0), a unit wide
  EXPECT_TRUE(IsClear(54, 117));
  EXPECT_TRUE(IsClear(84, 117));
}

// Two overlaps are tested. At the centre, order 5 beats order 1 although the red sprite was
// created later. At x = 3, pixel 84, both have order 2, so the later one must be on top.
TEST_F(SceneRendererTest, SortingOrderComesBeforeHierarchyOrder) {
  Draw([](Scene& s) {
    GameObject& low = s.CreateObject("Green");
    low.AddComponent<SpriteRenderer>("shade", 5).SetColor({0, 1, 0, 1});
    GameObject& high = s.CreateObject("Red");  // later in the hierarchy, lower in sorting
    high.AddComponent<SpriteRenderer>("shade", 1).SetColor({1, 0, 0, 1});
    GameObject& right = s.CreateObject("RightGreen");
    right.SetLocalPosition({3.0f, 0.0f});
    right.AddComponent<SpriteRenderer>("shade", 2).SetColor({0, 1, 0, 1});
    GameObject& rightLater = s.CreateObject("RightRed");  // same sorting order, later: on top
    rightLater.SetLocalPosition({3.0f, 0.0f});
    rightLater.AddComponent<SpriteRenderer>("shade", 2).SetColor({1, 0, 0, 1});
  });
  EXPECT_TRUE(IsGreen(At(54, 117)));
  EXPECT_TRUE(IsRed(At(84, 117)));
}

// The samples lie 10 pixels from the centre of the 40-pixel square, well inside each half or
// quarter. A horizontal fill of 0.5 from origin 0 covers columns 34 to 54, so column 44 is red and
// 64 is clear.
TEST_F(SceneRendererTest, FillAmountsCutTheImage) {
  struct Case {
    FillMethod method;
    int origin;
    float fill;
    std::vector<std::pair<int, int>> filled, empty;  // offsets from the centre, in pixels
  };
  // In the radial case a quarter turn clockwise from the top fills only the upper right. With
  // FillMethod::None the amount 0.3 must be ignored, so opposite corners at 15 pixels are both
  // red.
  const std::vector<Case> cases = {
      {FillMethod::Horizontal, 0, 0.5f, {{-10, 0}}, {{10, 0}}},
      {FillMethod::Horizontal, 1, 0.5f, {{10, 0}}, {{-10, 0}}},
      {FillMethod::Vertical, 0, 0.5f, {{0, 10}}, {{0, -10}}},  // from the bottom (y down on screen)
      {FillMethod::Radial360, 2, 0.25f, {{10, -10}}, {{-10, -10}, {10, 10}, {-10, 10}}},  // from the top, clockwise
      {FillMethod::None, 0, 0.3f, {{-15, -15}, {15, 15}}, {}},
  };
  for (const Case& c : cases) {
    // Each case has its own engine, but the surface is shared. The renderer must therefore clear
    // the previous picture: the second case expects the left half empty where the first one
    // painted it red.
    Engine engine;
    engine.RegisterScene("T", [&](Scene& s) {
      Image& image = Square(s, {1, 0, 0, 1});
      image.SetFillMethod(c.method);
      image.SetFillOrigin(c.origin);
      image.SetFillAmount(c.fill);
    });
    ASSERT_TRUE(engine.LoadSceneNow("T"));
    engine.Step(1.0f / 60.0f);
    scene_->Draw(engine, {0, 0, kW, kH});
    for (auto [dx, dy] : c.filled) EXPECT_TRUE(IsRed(At(54 + dx, 117 + dy))) << static_cast<int>(c.method) << " " << dx << "," << dy;
    for (auto [dx, dy] : c.empty) EXPECT_TRUE(IsClear(54 + dx, 117 + dy)) << static_cast<int>(c.method) << " " << dx << "," << dy;
  }
}

TEST_F(SceneRendererTest, AnimatorTracksMoveScaleAndFadeTheWholeSubtree) {
  auto controller = std::make_shared<AnimatorController>();
  AnimationClip clip;
  clip.name = "Pose";
  clip.loop = true;
  // A single key at time 0 holds the same pose at any time, so the result does not depend on how
  // far the frame's step moved the clip.
  clip.offset = {{0.0f, {3.0f, 0.0f}}};
  clip.scale = {{0.0f, {2.0f, 2.0f}}};
  controller->states = {{"Pose", clip, 1.0f}};
  auto hidden = std::make_shared<AnimatorController>();
  AnimationClip gone;
  gone.name = "Gone";
  gone.loop = true;
  gone.alpha = {{0.0f, 0.0f}};
  hidden->states = {{"Gone", gone, 1.0f}};
  Draw([&](Scene& s) {
    GameObject& parent = s.CreateObject("Moved");
    parent.SetLocalPosition({-3.0f, 0.0f});
    parent.AddComponent<Animator>(controller);
    GameObject& child = parent.CreateChild("Child");
    child.AddComponent<SpriteRenderer>("shade").SetColor({1, 0, 0, 1});
    GameObject& faded = s.CreateObject("Faded");
    faded.SetLocalPosition({0.0f, 5.0f});
    faded.AddComponent<Animator>(hidden);
    // The child's own colour is fully opaque; only the animator on its parent can make it vanish.
    faded.CreateChild("Child").AddComponent<SpriteRenderer>("shade").SetColor({0, 1, 0, 1});
  });
  // Moved from x = -3 to 0 and twice as big: two units wide around the centre.
  EXPECT_TRUE(IsRed(At(54, 117)));
  // Pixel 63 is red only if the scale reached the child: at double size it covers 44 to 64, at its
  // own size only 49 to 59.
  EXPECT_TRUE(IsRed(At(63, 117)));
  // Had the offset been ignored, the doubled sprite would be centred on pixel 24 and cover this
  // point.
  EXPECT_TRUE(IsClear(30, 117));
  EXPECT_TRUE(IsClear(54, 67));  // world (0, 5): faded out with its parent
}

// The label's rectangle is 100 x 30 pixels around the centre, columns 4 to 104 and rows 102 to
// 132. Light pixels are counted, not looked for at fixed places, because the exact shape of the
// letters depends on the font.
TEST_F(SceneRendererTest, TextsAreDrawnInTheirRectangle) {
  Draw([](Scene& s) {
    GameObject& o = s.CreateObject("Label");
    o.AddComponent<RectTransform>().SetSizeDelta({1000.0f, 300.0f});
    o.AddComponent<Text>("MMM", 250.0f).SetColor({1, 1, 1, 1});
  });
  int light = 0;
  for (int y = 103; y < 132; ++y) {
    for (int x = 4; x < 104; ++x) light += At(x, y).r > 200 ? 1 : 0;
  }
  EXPECT_GT(light, 40);
  // Row 30 is far above the rectangle, so nothing may be drawn there.
  EXPECT_TRUE(IsClear(54, 30));
}

// A text on a world object (a damage number) is drawn over the picture of its object, not under the scene.
TEST_F(SceneRendererTest, AWorldTextIsDrawnOverItsBurst) {
  Draw([](Scene& s) {
    GameObject& back = s.CreateObject("Strip");
    back.AddComponent<SpriteRenderer>("shade", 1).SetColor({0, 0, 1, 1});
    // The strip spans the whole width of the camera and 50 pixels of height, so it lies behind the
    // burst and the figure wherever they are sampled.
    back.GetComponent<SpriteRenderer>()->SetSize({10.8f, 5.0f});
    GameObject& number = s.CreateObject("DmgText");
    auto& burst = number.AddComponent<SpriteRenderer>("shade", 60);
    burst.SetColor({1, 0, 0, 1});
    // Three units are 30 pixels, columns 39 to 69 and rows 102 to 132, which is the area counted
    // below.
    burst.SetSize({3.0f, 3.0f});
    auto& text = number.AddComponent<Text>("88", 200.0f);
    text.SetColor({0, 1, 0, 1});
    // The text and the burst share one object, so only their sorting orders, 61 against 60, decide
    // which is on top. Drawn beneath the burst, the figure would leave no green pixels.
    text.SetSortingOrder(61);
  });
  int green = 0;
  for (int y = 102; y < 132; ++y) {
    for (int x = 39; x < 69; ++x) green += IsGreen(At(x, y)) ? 1 : 0;
  }
  EXPECT_GT(green, 20) << "the figure shows over the red burst";
}

}  // namespace
}  // namespace anvil
