/*
 * Builds the interface objects and animation controllers that the scene builders put together.
 * Each element starts as a child object with a RectTransform; images, labels and buttons go
 * through MakeRect and then add their own components, so placement is decided in one place. The
 * controllers are plain data: states holding clips, a default state, and transitions fired by a
 * trigger or by the end of a clip. Most triggers share the name of the state they lead to, so code
 * that fires one must use exactly these strings.
 */
#include "scenes/SceneKit.h"

namespace anvil::scenes {

GameObject& MakeRect(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size) {
  GameObject& object = parent.CreateChild(std::move(name));
  auto& rect = object.AddComponent<RectTransform>();
  // Both anchors get the same point, so the rectangle does not stretch with the parent and the
  // size delta is its whole size.
  rect.SetAnchors(anchor, anchor);
  rect.SetAnchoredPosition(position);
  rect.SetSizeDelta(size);
  return object;
}

GameObject& MakeStretch(GameObject& parent, std::string name) {
  GameObject& object = parent.CreateChild(std::move(name));
  object.AddComponent<RectTransform>().Stretch();
  return object;
}

Image& MakeImage(GameObject& parent, std::string name, std::string sprite, Color color, Vec2 anchor,
                 Vec2 position, Vec2 size) {
  GameObject& object = MakeRect(parent, std::move(name), anchor, position, size);
  return object.AddComponent<Image>(std::move(sprite), color);
}

Text& MakeLabel(GameObject& parent, std::string name, std::string text, Vec2 anchor, Vec2 position, Vec2 size,
                float fontSize, TextAlignment alignment) {
  GameObject& object = MakeRect(parent, std::move(name), anchor, position, size);
  auto& label = object.AddComponent<Text>(std::move(text), fontSize);
  label.SetAlignment(alignment);
  return label;
}

Button& MakeButton(GameObject& parent, std::string name, std::string sprite, Vec2 anchor, Vec2 position, Vec2 size,
                   const std::string& caption, EventOwner* owner, std::function<void()> onClick) {
  GameObject& object = MakeRect(parent, std::move(name), anchor, position, size);
  object.AddComponent<Image>(std::move(sprite), Color{});
  auto& button = object.AddComponent<Button>();
  // An empty callback adds no handler, so a button can be made first and wired later.
  if (onClick) button.AddClickHandler(owner, std::move(onClick));
  if (!caption.empty()) {
    // The caption covers the whole button and its font is 40% of the height: a button 150 high
    // gets a 60 unit font.
    MakeLabel(object, "Caption", caption, {0.5f, 0.5f}, {}, size, size.y * 0.4f);
  }
  return button;
}

GameObject& MakeCanvas(Scene& scene, std::string name, int sortingOrder) {
  GameObject& object = scene.CreateObject(std::move(name));
  object.AddComponent<RectTransform>().Stretch();
  object.AddComponent<Canvas>(sortingOrder);
  object.AddComponent<CanvasScaler>(Vec2{1080.0f, 2340.0f}, 0.5f);
  return object;
}

GameObject& MakeBadge(GameObject& button, std::string name) {
  GameObject& badge =
      MakeImage(button, std::move(name), "badge", Color{1, 0.2f, 0.2f, 1}, kTopRight, {-15, -15}, {36, 36}).gameObject();
  badge.SetActive(false);
  return badge;
}

AnimationClip Clip(std::string name, float length, bool loop) {
  AnimationClip clip;
  clip.name = std::move(name);
  clip.length = length;
  clip.loop = loop;
  return clip;
}

AnimatorControllerRef PopupController() {
  // Built on the first call and kept until the program ends; every caller gets the same
  // controller, so a change here reaches every popup that uses it.
  static const AnimatorControllerRef controller = [] {
    auto c = std::make_shared<AnimatorController>();
    AnimationClip open = Clip("Open", 0.25f);
    // Key times run from 0 to 1 whatever the clip's length, so they are fractions of it: 1.0 here
    // is 0.25 seconds.
    open.scale = {{0.0f, {0.8f, 0.8f}}, {1.0f, {1.0f, 1.0f}}};
    open.alpha = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    AnimationClip close = Clip("Close", 0.2f);
    close.scale = {{0.0f, {1.0f, 1.0f}}, {1.0f, {0.8f, 0.8f}}};
    close.alpha = {{0.0f, 1.0f}, {1.0f, 0.0f}};
    // The event sits on the last key, so the object is switched off only after the fade has
    // finished.
    close.events = {{1.0f, "SetActiveFalse"}};
    c->states = {{"Shown", Clip("Shown", 1.0f, true), 1.0f}, {"Open", open, 1.0f}, {"Close", close, 1.0f}};
    c->defaultState = "Shown";
    // Both triggers work from any state, so a popup can be closed while it is still opening. Open
    // moves on to Shown by itself; Close has no follow-up, as its end event hides the object.
    c->transitions = {AnimatorTransition::OnTrigger(std::string(kAnyState), "Open", "Open"),
                      AnimatorTransition::OnTrigger(std::string(kAnyState), "Close", "Close"),
                      AnimatorTransition::OnClipEnd("Open", "Shown")};
    return AnimatorControllerRef(c);
  }();
  return controller;
}

AnimatorControllerRef CautionController() {
  static const AnimatorControllerRef controller = [] {
    auto c = std::make_shared<AnimatorController>();
    AnimationClip caution = Clip("Caution", 1.6f);
    // Over 1.6 seconds this fades in until 0.16, stays opaque until 1.28 and is gone at 1.6.
    caution.alpha = {{0.0f, 0.0f}, {0.1f, 1.0f}, {0.8f, 1.0f}, {1.0f, 0.0f}};
    caution.events = {{1.0f, "SetActiveFalse"}};
    c->states = {{"Idle", Clip("Idle", 1.0f, true), 1.0f}, {"Caution", caution, 1.0f}};
    c->defaultState = "Idle";
    AnimatorTransition again = AnimatorTransition::OnTrigger(std::string(kAnyState), "Caution", "Caution");
    // Lets the trigger enter the state it is already in, so a second caution restarts the clip
    // instead of being lost.
    again.canTransitionToSelf = true;
    c->transitions = {again};
    return AnimatorControllerRef(c);
  }();
  return controller;
}

AnimatorControllerRef PulseController() {
  static const AnimatorControllerRef controller = [] {
    auto c = std::make_shared<AnimatorController>();
    AnimationClip pulse = Clip("Btn", 0.2f);
    pulse.scale = {{0.0f, {1.0f, 1.0f}}, {0.5f, {1.15f, 1.15f}}, {1.0f, {1.0f, 1.0f}}};
    AnimationClip big = Clip("BtnBig", 0.15f);
    big.scale = {{0.0f, {1.0f, 1.0f}}, {0.5f, {1.12f, 1.12f}}, {1.0f, {1.0f, 1.0f}}};
    c->states = {{"Idle", Clip("Idle", 1.0f, true), 1.0f}, {"Btn", pulse, 1.0f}, {"BtnBig", big, 1.0f}};
    c->defaultState = "Idle";
    // One string serves as trigger, state and clip name. Each pulse can interrupt itself or the
    // other one, and falls back to Idle when its clip ends.
    for (const char* trigger : {"Btn", "BtnBig"}) {
      AnimatorTransition again = AnimatorTransition::OnTrigger(std::string(kAnyState), trigger, trigger);
      again.canTransitionToSelf = true;
      c->transitions.push_back(again);
      c->transitions.push_back(AnimatorTransition::OnClipEnd(trigger, "Idle"));
    }
    return AnimatorControllerRef(c);
  }();
  return controller;
}

// Not shared like the controllers above: the path and duration are baked into the clips, so each
// call builds a new one.
AnimatorControllerRef FlyingRewardController(Vec2 travel, float seconds) {
  auto c = std::make_shared<AnimatorController>();
  // The two flights move alike and differ only in the event fired on arrival, which lets the last
  // reward of a group be handled differently.
  auto flight = [&](std::string name, std::string arrive) {
    AnimationClip clip = Clip(std::move(name), seconds);
    clip.offset = {{0.0f, {0.0f, 0.0f}}, {0.25f, {0.0f, 0.6f}}, {1.0f, travel}};
    clip.scale = {{0.0f, {0.6f, 0.6f}}, {0.25f, {1.0f, 1.0f}}, {1.0f, {0.7f, 0.7f}}};
    clip.events = {{1.0f, std::move(arrive)}};
    return clip;
  };
  c->states = {{"Idle", Clip("Idle", 1.0f, true), 1.0f},
               {"Move", flight("Move", "ItemSound"), 1.0f},
               {"LastMove", flight("LastMove", "GetItem"), 1.0f}};
  c->defaultState = "Idle";
  // Flights start only from Idle and no transition leads back, so a second trigger during or after
  // a flight has no effect.
  c->transitions = {AnimatorTransition::OnTrigger("Idle", "Move", "Move"),
                    AnimatorTransition::OnTrigger("Idle", "LastMove", "LastMove")};
  return c;
}

}  // namespace anvil::scenes
