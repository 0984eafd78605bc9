/*
 * Builds the recurring interface pieces of the play scene: buttons that send an event, popups, and
 * sets of hidden labels. An event button joins a Button, an Animator with the shared press clip
 * and a BtnAni holding the event number, the hub and the popup's animator; a click runs
 * BtnAni::OnClick. A popup starts inactive, and its close button only sets the "Close" trigger on
 * the popup's animator.
 */
#include "scenes/PlayUiKit.h"

#include "combat/AniEvent.h"
#include "ui/BtnAni.h"

namespace anvil::scenes {

AnimatorControllerRef BtnAniController() {
  // The static is built on the first call, so later buttons share this one controller.
  static const AnimatorControllerRef controller = [] {
    auto c = std::make_shared<AnimatorController>();
    AnimationClip press = Clip("BtnAni", 0.12f, false);
    press.scale = {{0.0f, {1.0f, 1.0f}}, {0.5f, {0.9f, 0.9f}}, {1.0f, {1.0f, 1.0f}}};
    press.events = {{1.0f, "AniEndEvent"}};
    c->states = {{"Idle", Clip("Idle", 1.0f, true), 1.0f}, {"BtnAni", press, 1.0f}};
    c->defaultState = "Idle";
    c->transitions = {AnimatorTransition::OnTrigger("Idle", "BtnAni", "BtnAni"), AnimatorTransition::OnClipEnd("BtnAni", "Idle")};
    return AnimatorControllerRef(c);
  }();
  return controller;
}

BtnAni& MakeEventButton(GameObject& parent, std::string name, const std::string& key, Vec2 anchor, Vec2 position,
                        Vec2 size, ButtonEvent event, ParentComponent* hub, GameObject* closes) {
  return AttachEventButton(MakeLocalButton(parent, std::move(name), key, anchor, position, size, nullptr, nullptr), event,
                           hub, closes);
}

BtnAni& AttachEventButton(Button& button, ButtonEvent event, ParentComponent* hub, GameObject* closes) {
  GameObject& object = button.gameObject();
  object.AddComponent<Animator>(BtnAniController());
  auto& btn = object.AddComponent<BtnAni>();
  btn.num = EventNumber(event);
  btn._hub = hub;
  btn._button = &button;
  // This is the animator of the popup to close, not the button's own, which holds the press clip.
  btn._animator = closes ? closes->GetComponent<Animator>() : nullptr;
  BtnAni* btnPtr = &btn;
  button.AddClickHandler(&btn, [btnPtr] { btnPtr->OnClick(); });
  return btn;
}

std::vector<GameObject*> Variants(GameObject& parent, const std::string& name, const std::string& key, int count,
                                  Vec2 position, Vec2 size, float fontSize, Color color) {
  std::vector<GameObject*> out;
  for (int i = 0; i < count; ++i) {
    // The index is appended to both strings: a count of 3 with key "tip" asks for "tip0", "tip1"
    // and "tip2".
    Text& text = MakeLocalLabel(parent, name + std::to_string(i), key + std::to_string(i), kCenter, position, size,
                                fontSize, color);
    text.gameObject().SetActive(false);
    out.push_back(&text.gameObject());
  }
  return out;
}

GameObject& MakeModal(GameObject& layer, const std::string& name, Vec2 size, const std::string& titleKey) {
  GameObject& modal = MakeStretch(layer, name);
  modal.AddComponent<Image>("shade", Color{0, 0, 0, 0.6f});
  modal.AddComponent<Animator>(PopupController());
  modal.AddComponent<AniEvent>();
  GameObject& plate = MakeRect(modal, "Plate", kCenter, {0, 60}, size);
  plate.AddComponent<Image>("panel", Color{});
  if (!titleKey.empty()) MakeLocalLabel(plate, "Title", titleKey, kTop, {0, -90}, {size.x - 160, 110}, 58.0f, kInk);
  GameObject* modalPtr = &modal;
  MakeButton(plate, "CloseBtn", "button_close", kTopRight, {-70, -70}, {100, 100}, "X", nullptr, [modalPtr] {
    if (auto* a = modalPtr->GetComponent<Animator>()) a->SetTrigger("Close");
  });
  modal.SetActive(false);
  return modal;
}

// Find's result is dereferenced untested, so the popup must have a "Plate" child.
GameObject& PlateOf(GameObject& modal) { return *modal.Find("Plate"); }

}  // namespace anvil::scenes
