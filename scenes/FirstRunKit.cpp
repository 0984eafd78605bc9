/*
 * Builds the shared pieces of a scene: localized labels and buttons, a loading screen, sound
 * objects, a safe-area controller and two animator controllers. The builders create objects under
 * the parent or scene they are given and return a reference to the part callers go on to use.
 * MakeSceneSound returns the effects object, which can serve as the parent for MakeOneShot. The
 * controllers are built on first use and then shared by later callers.
 */
#include "scenes/FirstRunKit.h"

#include "platform/LocalizedText.h"
#include "platform/MusicSource.h"
#include "ui/Load.h"
#include "ui/PlayOneShot.h"
#include "ui/SafeAreaController.h"
#include "ui/SavedSwitch.h"

namespace anvil::scenes {

Text& MakeLocalLabel(GameObject& parent, std::string name, const std::string& key, Vec2 anchor, Vec2 position,
                     Vec2 size, float fontSize, Color color) {
  // The key is used twice: as the label's initial text and as the key given to LocalizedText.
  Text& text = MakeLabel(parent, std::move(name), key, anchor, position, size, fontSize);
  text.SetColor(color);
  text.gameObject().AddComponent<LocalizedText>(key);
  return text;
}

Text& Localize(Text& text, std::string key) {
  text.gameObject().AddComponent<LocalizedText>(std::move(key));
  return text;
}

Button& MakeLocalButton(GameObject& parent, std::string name, const std::string& key, Vec2 anchor, Vec2 position,
                        Vec2 size, EventOwner* owner, std::function<void()> onClick) {
  Button& button = MakeButton(parent, std::move(name), "button", anchor, position, size, std::string(), owner,
                              std::move(onClick));
  // The caption is a child label as large as the button, with its font at 0.4 of the height: a
  // button 100 high gets size 40.
  MakeLocalLabel(button.gameObject(), "Caption", key, {0.5f, 0.5f}, {}, size, size.y * 0.4f, Color{0.1f, 0.08f, 0.05f, 1});
  return button;
}

Load& BuildLoadingScreen(GameObject& parent) {
  // Load sits on the parent, not on the screen it points to, so hiding that screen leaves Load's
  // own object active.
  auto& load = parent.AddComponent<Load>();
  GameObject& screen = MakeStretch(parent, "Loading");
  screen.AddComponent<Image>("backdrop", Color{});
  MakeLocalLabel(screen, "LoadingText", "loading.text", {0.5f, 0.5f}, {0, 60}, {900, 120}, 64.0f);
  MakeImage(screen, "LoadingBarBack", "panel_dark", Color{}, {0.5f, 0.5f}, {0, -80}, {820, 60});
  Image& bar = MakeImage(screen, "LoadingBar", "bar_warrior", Color{1.0f, 0.78f, 0.25f, 1}, {0.5f, 0.5f}, {0, -80},
                         {800, 44});
  bar.SetFillMethod(FillMethod::Horizontal);
  bar.SetFillAmount(0.0f);
  screen.SetActive(false);
  load._loading = &screen;
  load._slider = &bar;
  return load;
}

GameObject& MakeSceneSound(GameObject& canvas, const std::string& track) {
  GameObject& music = canvas.CreateChild("Music");
  music.AddComponent<SavedSwitch>(0);
  music.AddComponent<MusicSource>(track);
  GameObject& fx = canvas.CreateChild("Fx");
  fx.AddComponent<SavedSwitch>(1);
  return fx;
}

SafeAreaController& MakeSafeAreaController(Scene& scene) {
  std::vector<CanvasScaler*> scalers;
  // Collects only the scalers present at this moment, so call it after the scene's canvases have
  // been created.
  scene.ForEachObject([&](GameObject& o) {
    if (auto* scaler = o.GetComponent<CanvasScaler>()) scalers.push_back(scaler);
  });
  auto& controller = scene.CreateObject("SafeAreaController").AddComponent<SafeAreaController>();
  controller._cs = std::move(scalers);
  return controller;
}

PlayOneShot& MakeOneShot(GameObject& fx, const std::string& sound) {
  return fx.CreateChild(sound + "Sound").AddComponent<PlayOneShot>(sound);
}

}  // namespace anvil::scenes

namespace anvil::scenes {
namespace {
AnimationClip TimedClip(std::string name, float length, bool loop, std::string endEvent) {
  AnimationClip clip;
  clip.name = std::move(name);
  clip.length = length;
  clip.loop = loop;
  // Event and key times are fractions of the clip, so 1.0 is its end whatever the length; an empty
  // name adds no event.
  if (!endEvent.empty()) clip.events = {{1.0f, std::move(endEvent)}};
  return clip;
}
}  // namespace

AnimatorControllerRef StoryController() {
  // The static runs the builder once, and callers get the same controller, so a change to it would
  // show wherever it is used.
  static const AnimatorControllerRef controller = [] {
    auto c = std::make_shared<AnimatorController>();
    AnimationClip story = TimedClip("Story", 1.2f, false, "ShowClickNextBtn");
    story.scale = {{0.0f, {1.06f, 1.06f}}, {1.0f, {1.0f, 1.0f}}};
    c->states = {{"Idle", TimedClip("Idle", 1.0f, true, ""), 1.0f}, {"Story", story, 1.0f}};
    c->defaultState = "Idle";
    AnimatorTransition again = AnimatorTransition::OnTrigger(std::string(kAnyState), "Story", "Story");
    // Lets the trigger restart the clip while it is still playing. No transition leads back to
    // Idle, so the state stays on Story after the clip ends.
    again.canTransitionToSelf = true;
    c->transitions = {again};
    return AnimatorControllerRef(c);
  }();
  return controller;
}

AnimatorControllerRef SmokeController() {
  static const AnimatorControllerRef controller = [] {
    auto c = std::make_shared<AnimatorController>();
    AnimationClip smoke = TimedClip("Smoke", 0.5f, false, "HideSmoke");
    // The middle key falls at 0.25 s of this 0.5 s clip: the puff grows quickly from 0.4 to 1.2,
    // then slowly to 1.4 while the alpha fades to 0.
    smoke.scale = {{0.0f, {0.4f, 0.4f}}, {0.5f, {1.2f, 1.2f}}, {1.0f, {1.4f, 1.4f}}};
    smoke.alpha = {{0.0f, 1.0f}, {1.0f, 0.0f}};
    c->states = {{"Idle", TimedClip("Idle", 1.0f, true, ""), 1.0f}, {"Smoke", smoke, 1.0f}};
    c->defaultState = "Idle";
    AnimatorTransition again = AnimatorTransition::OnTrigger(std::string(kAnyState), "Smoke", "Smoke");
    again.canTransitionToSelf = true;
    // Unlike the story, the smoke returns to Idle by itself when its clip ends.
    c->transitions = {again, AnimatorTransition::OnClipEnd("Smoke", "Idle")};
    return AnimatorControllerRef(c);
  }();
  return controller;
}

}  // namespace anvil::scenes
