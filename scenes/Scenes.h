#pragma once
#include "platform/Engine.h"
#include "ui/SceneNames.h"

namespace anvil::scenes {

// The main scene: board, warrior strip, panels and popups.
inline constexpr const char* PLAY = SCENE_PLAY;

// Registers the builder of every scene with the engine.
void RegisterScenes(Engine& engine);
// Builds the main scene.
void BuildPlayScene(Scene& scene);
// Builds the intro: title, consent, permission and the start button.
void BuildIntroScene(Scene& scene);
// Builds the story of the first run.
void BuildStoryScene(Scene& scene);
// Builds the warrior selection of the first run.
void BuildSelectScene(Scene& scene);
// Builds the tutorial of the first run.
void BuildTutorialScene(Scene& scene);

}  // namespace anvil::scenes
