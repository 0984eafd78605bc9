/*
 * Builds the warrior selection screen and hands its parts to the SelectManager component. The
 * component is created early because the later steps store pointers to objects in its fields and
 * bind clicks to it. The warriors share one spot on the canvas, and showing one means activating
 * it and hiding the other.
 */
#include "platform/AnimationEventRelay.h"
#include "scenes/FirstRunKit.h"
#include "scenes/Scenes.h"
#include "ui/SelectManager.h"

namespace anvil::scenes {

void BuildSelectScene(Scene& scene) {
  constexpr Vec2 kCenter{0.5f, 0.5f};
  GameObject& canvas = MakeCanvas(scene, "Canvas", 10);
  MakeStretch(canvas, "Back").AddComponent<Image>("backdrop", Color{});
  auto& select = canvas.CreateChild("SelectManager").AddComponent<SelectManager>();
  GameObject& fx = MakeSceneSound(canvas, "main");
  select._btn = &MakeOneShot(fx, "btn");
  select._boom = &MakeOneShot(fx, "boom");

  MakeLocalLabel(canvas, "Title", "select.title", {0.5f, 1}, {0, -260}, {1000, 140}, 80.0f, Color{1.0f, 0.84f, 0.35f, 1});
  for (int i = 0; i < 2; ++i) {
    GameObject& warrior = MakeRect(canvas, "Warrior" + std::to_string(i), kCenter, {0, 200}, {760, 760});
    MakeImage(warrior, "Figure", "warrior_" + std::to_string(i), Color{}, kCenter, {}, {760, 760});
    MakeLocalLabel(warrior, "Name", "select.warrior" + std::to_string(i), kCenter, {0, -470}, {800, 120}, 70.0f);
    MakeLocalLabel(warrior, "About", "select.about" + std::to_string(i), kCenter, {0, -580}, {900, 100}, 42.0f);
    // Only warrior 0 starts visible; the left arrow is hidden below to match, so the two starting
    // states must change together.
    warrior.SetActive(i == 0);
    select._warriors[static_cast<size_t>(i)] = &warrior;
  }
  // The click handlers capture this pointer, and the same component is passed as their owner.
  SelectManager* selectPtr = &select;
  Button& right = MakeButton(canvas, "RightArrow", "arrow_right", kCenter, {430, 200}, {150, 150}, "", &select,
                             [selectPtr] { selectPtr->ClickArrow(); });
  Button& left = MakeButton(canvas, "LeftArrow", "arrow_left", kCenter, {-430, 200}, {150, 150}, "", &select,
                            [selectPtr] { selectPtr->ClickArrow(); });
  left.gameObject().SetActive(false);
  select._rightArrow = &right.gameObject();
  select._leftArrow = &left.gameObject();
  GameObject& smoke = MakeImage(canvas, "Smoke", "die_smoke", Color{}, kCenter, {0, 200}, {700, 700}).gameObject();
  // The smoke lies over the warrior, so it is taken out of raycasts to keep it from catching
  // clicks.
  smoke.GetComponent<Image>()->SetRaycastTarget(false);
  select._smokeAni = &smoke.AddComponent<Animator>(SmokeController());
  // The animator sits on the smoke object while its listener is on another one, so the relay is
  // given that listener as its target.
  smoke.AddComponent<AnimationEventRelay>(&select);
  smoke.SetActive(false);
  select._smoke = &smoke;
  MakeLocalButton(canvas, "SelectPlayBtn", "select.play", {0.5f, 0}, {0, 260}, {520, 170}, &select,
                  [selectPtr] { selectPtr->ClickPlayBtn(); });
  select._load = &BuildLoadingScreen(MakeStretch(canvas, "Load"));
  MakeSafeAreaController(scene);
}

}  // namespace anvil::scenes
