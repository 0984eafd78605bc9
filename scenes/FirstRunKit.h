#pragma once
#include <functional>
#include <string>

#include "scenes/SceneKit.h"

namespace anvil {
class Load;
class PlayOneShot;
class SafeAreaController;
}  // namespace anvil

namespace anvil::scenes {

// Builders shared by the intro and the first-run scenes.

// A text showing entry `key` of the language table in the current language.
Text& MakeLocalLabel(GameObject& parent, std::string name, const std::string& key, Vec2 anchor, Vec2 position,
                     Vec2 size, float fontSize, Color color = {1, 1, 1, 1});
// Binds `text` to entry `key` of the language table; returns it.
Text& Localize(Text& text, std::string key);
// A button whose caption shows entry `key` of the language table.
Button& MakeLocalButton(GameObject& parent, std::string name, const std::string& key, Vec2 anchor, Vec2 position,
                        Vec2 size, EventOwner* owner, std::function<void()> onClick);
// The loading screen: a full-screen plate with a text and a bar, hidden, driven by a Load component on
// `parent`.
Load& BuildLoadingScreen(GameObject& parent);
// The sound of a first-run scene: its music (track `track`) and its sound-effects object, each off when the
// player switched it off in the options; returns the sound-effects object.
GameObject& MakeSceneSound(GameObject& canvas, const std::string& track);
// The tall-screen layout of a scene over every canvas scaler built so far: call it when the scene is built.
SafeAreaController& MakeSafeAreaController(Scene& scene);
// A one-shot player of `sound` under the sound-effects object `fx`.
PlayOneShot& MakeOneShot(GameObject& fx, const std::string& sound);

}  // namespace anvil::scenes

namespace anvil::scenes {

// The story picture's clip: "Story" fades the picture in and calls "ShowClickNextBtn" at its end.
AnimatorControllerRef StoryController();
// The selection's smoke: "Smoke" puffs and calls "HideSmoke" at its end.
AnimatorControllerRef SmokeController();

}  // namespace anvil::scenes
