// The kept picture against drawing everything: two renderers draw the same frames, one redrawing only what
// changed, one drawing all of it, and their pictures must agree pixel for pixel in every frame.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/TestFolder.h"
#include "app/session/Finger.h"
#include "app/session/GameSession.h"
#include "app/window/SceneRenderer.h"
#include "app/window/ScriptPopups.h"
#include "app/window/SpriteFactory.h"
#include "app/window/TextRenderer.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/DateTimeText.h"
#include "platform/Engine.h"
#include "platform/RectTransform.h"
#include "platform/SpriteRenderer.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"

namespace anvil {
namespace {

// A surface with a software renderer drawing the scene into it, cached or not.
struct Screen {
  // The two screens of a test are built alike apart from `cached`, so a pixel that differs points
  // at the kept picture.
  Screen(int w, int h, Uint32 format, TextRenderer& text, bool cached, const std::string& backdrop) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    renderer = SDL_CreateSoftwareRenderer(surface);
    sprites = std::make_unique<SpriteFactory>(renderer, text, std::filesystem::path{});
    scene = std::make_unique<SceneRenderer>(renderer, *sprites, text);
    scene->SetBackdrop(backdrop);
    scene->SetCache(cached, format);
  }
  ~Screen() {
    scene.reset();
    sprites.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  void Draw(Engine& engine, const SDL_Rect& viewport) {
    // Outside the viewport the caller paints: a colour the scene never draws shows a stray pixel.
    SDL_SetRenderDrawColor(renderer, 255, 0, 255, 255);
    SDL_RenderClear(renderer);
    scene->Draw(engine, viewport);
    // SDL may hold drawing commands back in a queue; the flush puts them on the surface before its
    // pixels are read directly.
    SDL_RenderFlush(renderer);
  }
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<SpriteFactory> sprites;
  std::unique_ptr<SceneRenderer> scene;
};

// The first pixel where two pictures differ, as "x,y: a against b", or empty when they agree.
std::string FirstDifference(const SDL_Surface* a, const SDL_Surface* b) {
  // The bounds come from `a`, so both surfaces must share one size and use four bytes a pixel.
  for (int y = 0; y < a->h; ++y) {
    const auto* ra = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(a->pixels) + y * a->pitch);
    const auto* rb = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(b->pixels) + y * b->pitch);
    for (int x = 0; x < a->w; ++x) {
      // The top byte is masked off: in RGB888 it is unused, and in ARGB8888 it holds alpha, so
      // colour alone is compared.
      if ((ra[x] & 0xffffff) != (rb[x] & 0xffffff)) {
        char text[64];
        std::snprintf(text, sizeof text, "%d,%d: %06x against %06x", x, y, ra[x] & 0xffffff, rb[x] & 0xffffff);
        return text;
      }
    }
  }
  return {};
}

// A scene recipe. The step that `build` returns keeps references or pointers to objects of the
// scene, so it may be called only while that scene is loaded.
struct Case {
  const char* name;
  // Builds the scene; the returned step changes it before frame `frame` is drawn.
  std::function<std::function<void(int frame)>(Scene&)> build;
};

// GoogleTest finds this overload by argument type and prints the case's name in place of its raw
// bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// A picture placed by a RectTransform, while Piece below sets a local position instead; `order`
// decides what covers what.
GameObject& Plate(Scene& s, const char* name, const std::string& sprite, Color color, Vec2 at, Vec2 size, int order) {
  GameObject& o = s.CreateObject(name);
  auto& rect = o.AddComponent<RectTransform>();
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(at);
  o.AddComponent<Image>(sprite, color).SetSortingOrder(order);
  return o;
}

GameObject& Piece(Scene& s, const char* name, const std::string& sprite, Vec2 at, int order) {
  GameObject& o = s.CreateObject(name);
  o.SetLocalPosition(at);
  o.AddComponent<SpriteRenderer>(sprite, order);
  return o;
}

const Case kCases[] = {
    {"a piece moving under a half-clear shade and a still plate",
     [](Scene& s) {
       Piece(s, "Still", "weapon_5", {-2.0f, 3.0f}, 1);
       GameObject& moving = Piece(s, "Moving", "shield_3", {-4.0f, 0.0f}, 2);
       // A half-clear shade has to be blended once over freshly drawn pieces; laid again over kept
       // pixels, it would darken them further.
       Plate(s, "Shade", "shade", {0.0f, 0.0f, 0.0f, 0.55f}, {0.0f, 0.0f}, {1080.0f, 2340.0f}, 10);
       Plate(s, "Plate", "panel", {1.0f, 1.0f, 1.0f, 0.9f}, {0.0f, -300.0f}, {700.0f, 500.0f}, 11);
       return std::function<void(int)>([&moving](int f) { moving.SetLocalPosition({-4.0f + 0.37f * static_cast<float>(f), 0.1f * static_cast<float>(f % 7)}); });
     }},
    {"a piece growing by fractions of a pixel over others",
     [](Scene& s) {
       Piece(s, "Under", "helm_2", {0.3f, 0.2f}, 1);
       GameObject& growing = Piece(s, "Growing", "pet_4", {0.0f, 0.0f}, 2);
       Piece(s, "Over", "weapon_9", {-0.6f, -0.4f}, 3);
       return std::function<void(int)>([&growing](int f) {
         // The scale climbs from 1 to 1.43 at frame 10 and is back at 1.043 by frame 12, so the
         // piece also shrinks and must uncover what it hid.
         const float k = 1.0f + 0.043f * static_cast<float>(f % 11);
         growing.SetLocalScale({k, k});
       });
     }},
    {"a ring filling, a bar emptying, a text counting",
     [](Scene& s) {
       Plate(s, "Back", "panel_dark", {1, 1, 1, 1}, {0.0f, 0.0f}, {900.0f, 900.0f}, 0);
       GameObject& ring = Plate(s, "Ring", "timer_ring", {1.0f, 0.8f, 0.2f, 0.8f}, {-200.0f, 200.0f}, {300.0f, 300.0f}, 1);
       ring.GetComponent<Image>()->SetFillMethod(FillMethod::Radial360);
       GameObject& bar = Plate(s, "Bar", "hp_bar", {1, 1, 1, 1}, {150.0f, -200.0f}, {500.0f, 80.0f}, 1);
       bar.GetComponent<Image>()->SetFillMethod(FillMethod::Horizontal);
       GameObject& label = s.CreateObject("Label");
       label.AddComponent<RectTransform>().SetSizeDelta({600.0f, 120.0f});
       auto& text = label.AddComponent<Text>("0", 60.0f);
       text.SetSortingOrder(2);
       return std::function<void(int)>([&ring, &bar, &text](int f) {
         // The ring runs from 0 to 1 inclusive, as f % 13 reaches 12; the bar falls from full to a
         // ninth and then jumps back.
         ring.GetComponent<Image>()->SetFillAmount(static_cast<float>(f % 13) / 12.0f);
         bar.GetComponent<Image>()->SetFillAmount(1.0f - static_cast<float>(f % 9) / 9.0f);
         if (f % 4 == 0) text.SetText(std::to_string(f * 37));
       });
     }},
    {"pieces swapping places in the drawing order, one flipped, one hidden and shown",
     [](Scene& s) {
       auto* a = Piece(s, "A", "weapon_12", {0.0f, 0.0f}, 1).GetComponent<SpriteRenderer>();
       auto* b = Piece(s, "B", "shield_7", {0.4f, 0.3f}, 2).GetComponent<SpriteRenderer>();
       GameObject& blinking = Piece(s, "Blinking", "coin", {-1.0f, 2.0f}, 3);
       auto* flipped = Piece(s, "Flipped", "warrior_2", {2.0f, -2.0f}, 1).GetComponent<SpriteRenderer>();
       // The sprite pointers are copied, but `blinking` is a reference and must be captured as
       // one, or [=] would copy the object itself.
       return std::function<void(int)>([=, &blinking](int f) {
         // A moves below and above B, whose order is 2. At 1 it ties with Flipped and at 3 with
         // Blinking, so equal orders must be settled alike in both pictures.
         a->SetSortingOrder(f % 2 == 0 ? 1 : 3);
         b->SetColor({1.0f, 1.0f, 1.0f, f % 3 == 0 ? 0.5f : 1.0f});
         blinking.SetActive(f % 5 != 0);
         flipped->SetFlipX(f % 6 < 3);
       });
     }},
    {"a piece leaving the picture across its edge",
     [](Scene& s) {
       Plate(s, "Shade", "shade", {0.1f, 0.2f, 0.4f, 0.4f}, {0.0f, 0.0f}, {1080.0f, 2340.0f}, 5);
       GameObject& leaving = Piece(s, "Leaving", "boss_3", {4.0f, 10.0f}, 1);
       return std::function<void(int)>([&leaving](int f) {
         leaving.SetLocalPosition({4.0f + 0.21f * static_cast<float>(f), 10.0f + 0.13f * static_cast<float>(f)});
         leaving.SetLocalScale({1.0f + 0.01f * static_cast<float>(f), 1.0f});
       });
     }},
    {"a small piece crossing one that the animators scale",
     [](Scene& s) {
       auto pose = std::make_shared<AnimatorController>();
       AnimationClip clip;
       clip.name = "Pose";
       clip.loop = true;
       // A single key at time 0 keeps the scale at 1.37 by 1.29 throughout. The sprite sits on a
       // child of the object that carries the animator.
       clip.scale = {{0.0f, {1.37f, 1.29f}}};
       pose->states = {{"Pose", clip, 1.0f}};
       GameObject& held = s.CreateObject("Held");
       held.AddComponent<Animator>(pose);
       held.CreateChild("Body").AddComponent<SpriteRenderer>("warrior_3", 1);
       GameObject& crossing = Piece(s, "Crossing", "star", {-1.5f, 0.2f}, 2);
       crossing.SetLocalScale({0.3f, 0.3f});
       return std::function<void(int)>([&crossing](int f) { crossing.SetLocalPosition({-1.5f + 0.09f * static_cast<float>(f), 0.2f}); });
     }},
};

// The parameters are the scene, the pixel format and whether the viewport is letterboxed: six
// scenes, two formats and two viewports give 24 runs.
class DrawCacheTest : public ::testing::TestWithParam<std::tuple<Case, Uint32, bool>> {};

// Every frame the kept picture is the one drawn whole; on frames where nothing changed nothing is drawn.
TEST_P(DrawCacheTest, TheKeptPictureIsTheDrawnOne) {
  const auto& [c, format, letterboxed] = GetParam();
  TextRenderer text;
  constexpr int kW = 216, kH = 468;
  // A letterboxed viewport starts off the surface's corner and has its own scale.
  const SDL_Rect viewport = letterboxed ? SDL_Rect{13, 7, 190, 412} : SDL_Rect{0, 0, kW, kH};
  Screen direct(kW, kH, format, text, false, "backdrop");
  Screen cached(kW, kH, format, text, true, "backdrop");
  Engine engine;
  std::function<void(int)> step;
  // Loading the scene runs the recipe and fills `step`, so `step` is empty until LoadSceneNow has
  // succeeded.
  engine.RegisterScene("T", [&](Scene& s) { step = c.build(s); });
  ASSERT_TRUE(engine.LoadSceneNow("T"));
  for (int f = 0; f < 40; ++f) {
    // Every fourth frame nothing changes.
    if (f % 4 != 3) step(f);
    // The engine advances on quiet frames too, so time passing must not by itself count as a
    // change.
    engine.Step(1.0f / 60.0f);
    direct.Draw(engine, viewport);
    cached.Draw(engine, viewport);
    // An assertion, because a wrong kept picture would carry its error into the frames after it.
    ASSERT_EQ(FirstDifference(direct.surface, cached.surface), "") << c.name << ", frame " << f;
    if (f % 4 == 3) {
      EXPECT_EQ(cached.scene->RedrawnPixels(), 0) << c.name << ", frame " << f;
    }
  }
  // Render targets lost (a device reset): the picture is drawn whole again, and still the same.
  cached.scene->ForgetPicture();
  engine.Step(1.0f / 60.0f);
  direct.Draw(engine, viewport);
  cached.Draw(engine, viewport);
  // Nothing in the scene was changed, yet the count must be the full viewport: 216 * 468 = 101088
  // pixels, or 190 * 412 = 78280 letterboxed.
  EXPECT_EQ(cached.scene->RedrawnPixels(), static_cast<int64_t>(viewport.w) * viewport.h);
  EXPECT_EQ(FirstDifference(direct.surface, cached.surface), "");
}

INSTANTIATE_TEST_SUITE_P(Scenes, DrawCacheTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique, so other characters become underscores and the format and
                           // viewport are added at the end.
                           std::string name = std::get<0>(info.param).name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name + (std::get<1>(info.param) == SDL_PIXELFORMAT_RGB888 ? "_rgb" : "_argb") +
                                  (std::get<2>(info.param) ? "_letterboxed" : "");
                         });

// The main scene played: the strip fighting, a forge and a merge, a popup with its shade over the fight,
// another popup over it, both put away; the two pictures agree in every frame, and with a popup open the
// kept picture redraws less than the whole viewport.
TEST(DrawCacheGameTest, TheMainScenePlayedIsTheSameCachedAsDrawn) {
  SessionOptions options;
  options.saveDir = test::FreshTestFolder("draw-cache");
  options.tablesDir = ANVIL_SOURCE_DATA_DIR;
  options.seed = 7;
  options.now = ParseIso8601("2024-03-01T12:00:00Z");
  GameSession game(options);
  TextRenderer text;
  constexpr int kW = 270, kH = 585;
  Screen direct(kW, kH, SDL_PIXELFORMAT_RGB888, text, false, "backdrop");
  Screen cached(kW, kH, SDL_PIXELFORMAT_RGB888, text, true, "backdrop");
  int frames = 0;
  std::string difference;
  int64_t redrawnWithPopup = 0, framesWithPopup = 0;
  bool popupOpen = false;
  Engine& engine = game.GetEngine();
  // Both screens draw the same engine state inside one hook call, so the game cannot move on
  // between the two pictures.
  engine.SetDrawHook([&] {
    direct.Draw(engine, {0, 0, kW, kH});
    cached.Draw(engine, {0, 0, kW, kH});
    ++frames;
    // Only the first difference is kept, with its frame counted from 1; later ones may merely
    // follow from it.
    if (difference.empty()) {
      difference = FirstDifference(direct.surface, cached.surface);
      if (!difference.empty()) difference += " in frame " + std::to_string(frames);
    }
    if (popupOpen) {
      redrawnWithPopup += cached.scene->RedrawnPixels();
      ++framesWithPopup;
    }
  });
  game.Start();
  game.Frames(90);
  // Finds the first active object of that name and gives its centre, or its position if it has no
  // RectTransform. An unknown name gives the origin.
  auto at = [&](const char* name) {
    GameObject* o = nullptr;
    engine.ForEachObject([&](GameObject& g) {
      if (!o && g.Name() == name && g.ActiveInHierarchy()) o = &g;
    });
    if (!o) return Vec2{};
    const auto* rect = o->GetComponent<RectTransform>();
    return rect ? rect->WorldRect().Center() : o->Position();
  };
  FingerTap(game, at("MakeBtn"));
  game.Frames(60);
  FingerTap(game, at("MakeBtn"));
  game.Frames(90);
  std::string error;
  ASSERT_TRUE(OpenScriptPopup(engine, "caution", 2, error)) << error;
  popupOpen = true;
  game.Frames(180);
  ASSERT_TRUE(OpenScriptPopup(engine, "artifact", 0, error)) << error;
  game.Frames(120);
  // Cleared before the close, so the frames in which the popups go away are not in the average.
  popupOpen = false;
  ASSERT_TRUE(OpenScriptPopup(engine, "close", 0, error)) << error;
  game.Frames(90);
  // The hook refers to local variables, and `game` is destroyed after them, so it is taken off
  // here.
  engine.SetDrawHook({});
  EXPECT_EQ(difference, "");
  // The Frames calls ask for 90 + 60 + 90 + 180 + 120 + 90 = 630 frames, so the hook must have run
  // for nearly all of them.
  EXPECT_GT(frames, 600);
  ASSERT_GT(framesWithPopup, 0);
  // The limit is 270 * 585 / 2 = 78975 pixels on average, so single frames may still redraw
  // everything.
  EXPECT_LT(redrawnWithPopup / framesWithPopup, static_cast<int64_t>(kW) * kH / 2);
}

}  // namespace
}  // namespace anvil
