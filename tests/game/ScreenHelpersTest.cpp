/*
 * Checks how layouts answer to the screen's shape and how small display components react to being
 * enabled, disabled and clicked. The screen size is set before a scene loads, because the layout
 * results are read straight after loading. Most tests build a tiny scene by hand and keep raw
 * pointers to its objects; one loads the full main scene on a tall and then on a short screen.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PlaySceneFixture.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/RectTransform.h"
#include "platform/Scene.h"
#include "scenes/SceneKit.h"
#include "ui/SafeAreaController.h"
#include "ui/ScreenHelpers.h"

namespace anvil::test {
namespace {

// A bare engine whose camera shows a screen of a given size, with one scene built by the test.
class BareScene : public ::testing::Test {
 protected:
  // Sets the size, registers the scene and loads it, in that order, so that components already
  // meet the right screen while loading. One test may call it repeatedly on the same engine. A
  // failed ASSERT here leaves only this helper, not the calling test.
  void Build(const std::string& name, int width, int height, std::function<void(Scene&)> build) {
    Camera::Of(engine_).SetScreenSize(width, height);
    engine_.RegisterScene(name, std::move(build));
    ASSERT_TRUE(engine_.LoadSceneNow(name));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_.Step(1.0f / 60.0f);
  }
  Engine engine_;
};

TEST(SafeAreaRule, TallScreensAreTwiceAsHighAsWideInWholeNumbers) {
  struct Case {
    int width, height;
    bool tall;
  };
  // The limit is exactly two: 1440 x 2880 is tall, while one pixel less, 2879, is not. Zero width
  // needs its own answer, since a plain test of height against twice the width would call 0 x 100
  // tall.
  for (const Case& c : {Case{1080, 1920, false}, Case{1125, 2436, true}, Case{1080, 2340, true}, Case{1440, 2880, true},
                        Case{1440, 2879, false}, Case{1920, 1080, false}, Case{0, 100, false}}) {
    EXPECT_EQ(SafeAreaController::IsTall(c.width, c.height), c.tall) << c.width << "x" << c.height;
  }
}

class SafeAreaLayout : public BareScene {
 protected:
  // A scene of `name` with a canvas, the objects the layout moves and the controller after them.
  void BuildWith(const std::string& name, int width, int height) {
    // The builder stores the new objects in the fixture's fields, so after each BuildWith these
    // point into the scene loaded last, and pointers copied from an earlier build must not be
    // used.
    Build(name, width, height, [this](Scene& s) {
      GameObject& canvas = scenes::MakeCanvas(s, "Canvas", 0);
      scaler_ = canvas.GetComponent<CanvasScaler>();
      title_ = &canvas.CreateChild("Title");
      warrior_ = &scenes::MakeRect(canvas, "Warrior", {0.5f, 0.5f}, {0, 200}, {700, 700});
      pets_ = &s.CreateObject("Pets");
      panel_ = &scenes::MakeRect(canvas, "Panel", {0.5f, 0.5f}, {}, {1000, 1500});
      book_ = &scenes::MakeRect(canvas, "Book", {0.5f, 0.5f}, {}, {700, 1900});
      auto& c = s.CreateObject("SafeArea").AddComponent<SafeAreaController>();
      c._cs = {scaler_};
      c._introScale = title_;
      // The null entry stands for a slot left empty in the scene; the layout has to skip it.
      c._warrior = {warrior_, nullptr};
      c._warriorTallPos = {0, 150};
      c._petPos = pets_;
      c._bPos[0] = panel_->GetComponent<RectTransform>();
      c._bookPos[0] = book_->GetComponent<RectTransform>();
    });
  }
  CanvasScaler* scaler_ = nullptr;
  GameObject *title_ = nullptr, *warrior_ = nullptr, *pets_ = nullptr, *panel_ = nullptr, *book_ = nullptr;
};

TEST_F(SafeAreaLayout, AShortScreenKeepsTheSceneAsItWasBuilt) {
  // 1920 is less than twice 1080, so none of the three scene names may trigger a change, even
  // though every target is wired up.
  for (const char* scene : {"Intro", "Select", "Play"}) {
    BuildWith(scene, 1080, 1920);
    EXPECT_FLOAT_EQ(scaler_->MatchWidthOrHeight(), 0.5f) << scene;
    EXPECT_EQ(title_->LocalScale(), (Vec2{1, 1})) << scene;
    EXPECT_EQ(warrior_->GetComponent<RectTransform>()->AnchoredPosition(), (Vec2{0, 200})) << scene;
    EXPECT_EQ(pets_->LocalPosition(), (Vec2{})) << scene;
    EXPECT_EQ(book_->GetComponent<RectTransform>()->SizeDelta(), (Vec2{700, 1900})) << scene;
  }
}

TEST_F(SafeAreaLayout, ATallScreenMatchesTheWidthAndTakesEachScenesTallPlaces) {
  // Twice 1125 is 2250, below 2436, so this screen counts as tall. The canvas match drops from 0.5
  // to 0, and the other changes depend on the scene's name.
  BuildWith("Intro", 1125, 2436);
  EXPECT_FLOAT_EQ(scaler_->MatchWidthOrHeight(), 0.0f);
  EXPECT_EQ(title_->LocalScale(), (Vec2{1.25f, 1.25f}));
  EXPECT_EQ(pets_->LocalPosition(), (Vec2{})) << "the main scene's places are not the intro's";

  BuildWith("Select", 1125, 2436);
  EXPECT_EQ(warrior_->GetComponent<RectTransform>()->AnchoredPosition(), (Vec2{0, 150}));
  // The title belongs to a newly built scene, so a scale of 1 shows that the enlargement is tied
  // to "Intro".
  EXPECT_EQ(title_->LocalScale(), (Vec2{1, 1}));

  BuildWith("Play", 1125, 2436);
  EXPECT_EQ(pets_->LocalPosition(), (Vec2{0.5f, -0.5f}));
  EXPECT_EQ(panel_->GetComponent<RectTransform>()->OffsetMin().y, -2000.0f);
  EXPECT_EQ(book_->GetComponent<RectTransform>()->SizeDelta(), (Vec2{720, 2100}));
}

TEST_F(SafeAreaLayout, TheSafeAreaBecomesTheAnchorsOfItsRectangle) {
  RectTransform* fitted = nullptr;
  SafeAreaController* controller = nullptr;
  Build("Play", 1125, 2436, [&](Scene& s) {
    GameObject& canvas = scenes::MakeCanvas(s, "Canvas", 0);
    fitted = scenes::MakeStretch(canvas, "Safe").GetComponent<RectTransform>();
    controller = &s.CreateObject("SafeArea").AddComponent<SafeAreaController>();
  });
  // The rectangle is handed over after loading, so the explicit call below is what fits it.
  controller->_safeAreaList = fitted;
  controller->UpdateSafeArea(controller->safeArea, {1125, 2436});
  EXPECT_FLOAT_EQ(fitted->AnchorMin().x, 0.0f);
  // Anchors are fractions of the screen: the lower edge at 102 of 2436 pixels gives about 0.042,
  // the upper edge at 2304 about 0.946. The area spans the full width, hence 0 and 1 for x.
  EXPECT_FLOAT_EQ(fitted->AnchorMin().y, 102.0f / 2436.0f);
  EXPECT_FLOAT_EQ(fitted->AnchorMax().x, 1.0f);
  EXPECT_FLOAT_EQ(fitted->AnchorMax().y, 2304.0f / 2436.0f);
}

class TallMainScene : public PlaySceneFixture {
 protected:
  // Walks the whole scene, so a canvas added later is covered without naming it here.
  std::vector<float> Matches() {
    std::vector<float> out;
    scene().ForEachObject([&](GameObject& o) {
      if (auto* scaler = o.GetComponent<CanvasScaler>()) out.push_back(scaler->MatchWidthOrHeight());
    });
    return out;
  }
};

TEST_F(TallMainScene, TheMainScenesCanvasesMatchTheWidthOfATallScreenOnly) {
  StartPastGuide();
  const std::vector<float> tall = Matches();
  // Without this the loop below would pass on an empty list and prove nothing.
  ASSERT_GE(tall.size(), 2u);
  for (float m : tall) EXPECT_FLOAT_EQ(m, 0.0f) << "the default screen, 1080 x 2340, is a tall one";
  EXPECT_FALSE(gm()._s8Plus) << "the board keeps its drag area";
  Camera::Of(engine()).SetScreenSize(1080, 1920);
  // The scene is loaded again so that its canvases are built afresh for the short screen instead
  // of keeping the tall match.
  ASSERT_TRUE(engine().LoadSceneNow("Play"));
  Frames(1);
  for (float m : Matches()) EXPECT_FLOAT_EQ(m, 0.5f);
}

class ScreenHelpers : public BareScene {};

TEST_F(ScreenHelpers, TheMarkFollowsItsObjectAndTheTextRises) {
  GameObject *holder = nullptr, *mark = nullptr, *text = nullptr;
  Build("T", 1080, 2340, [&](Scene& s) {
    holder = &s.CreateObject("Holder");
    mark = &s.CreateObject("Mark");
    // The mark starts inactive, so finding it active after the load proves that EnableMark
    // switched it on.
    mark->SetActive(false);
    holder->AddComponent<EnableMark>()._petMark = mark;
    text = &s.CreateObject("Floating");
    text->AddComponent<TextMove>()._moveSpeed = 3.0f;
  });
  EXPECT_TRUE(mark->ActiveSelf());
  holder->SetActive(false);
  EXPECT_FALSE(mark->ActiveSelf());
  holder->SetActive(true);
  EXPECT_TRUE(mark->ActiveSelf());
  Frames(30);
  // 3 units a second over 30 frames of 1/60 s give 1.5. The tolerance of 0.06 is just above one
  // frame's move of 0.05, so a frame more or less still passes.
  EXPECT_NEAR(text->LocalPosition().y, 1.5f, 0.06f);
  text->GetComponent<TextMove>()->SetEnabled(false);
  Frames(30);
  EXPECT_NEAR(text->LocalPosition().y, 1.5f, 0.06f) << "a disabled text stands still";
}

TEST_F(ScreenHelpers, DisablingTheSetterPutsItsObjectAwayAndThePanelSlidesOnlyWhenStill) {
  GameObject* popup = nullptr;
  Animator* animator = nullptr;
  OnEnableAni* slide = nullptr;
  Build("T", 1080, 2340, [&](Scene& s) {
    popup = &s.CreateObject("Popup");
    popup->AddComponent<OnDisableSet>();
    GameObject& panel = s.CreateObject("Panel");
    auto c = std::make_shared<AnimatorController>();
    c->states = {{"Idle", scenes::Clip("Idle", 1.0f, true), 1.0f}, {"PannelMove", scenes::Clip("PannelMove", 0.5f), 1.0f}};
    c->defaultState = "Idle";
    // The trigger "Move" is answered only from "Idle", and the end of the half-second clip leads
    // back there.
    c->transitions = {AnimatorTransition::OnTrigger("Idle", "PannelMove", "Move"), AnimatorTransition::OnClipEnd("PannelMove", "Idle")};
    animator = &panel.AddComponent<Animator>(AnimatorControllerRef(c));
    slide = &panel.AddComponent<OnEnableAni>();
    slide->_animator = animator;
  });
  // Only the component is disabled, yet the whole object has to become inactive.
  popup->GetComponent<OnDisableSet>()->SetEnabled(false);
  EXPECT_FALSE(popup->ActiveSelf());
  slide->OnClick();
  // The click only sets the trigger; the animator needs a frame to change state.
  Frames(1);
  EXPECT_TRUE(animator->IsInState("PannelMove"));
  slide->OnClick();
  // A trigger left set here would wait until the panel is back in "Idle" and then start another
  // slide.
  EXPECT_FALSE(animator->IsTriggerSet("Move")) << "no second slide while the panel moves";
  // 40 frames are about 0.67 s, enough for the 0.5 s slide to end but too short for a repeated one
  // to finish unnoticed.
  Frames(40);
  EXPECT_TRUE(animator->IsInState("Idle"));
}

}  // namespace
}  // namespace anvil::test
