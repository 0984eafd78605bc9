#pragma once
#include "platform/Engine.h"

namespace anvil::scenes {

// The main scene: board, warrior strip, panels and popups.
inline constexpr const char* PLAY = "Play";

// Registers the builder of every scene with the engine.
void RegisterScenes(Engine& engine);
// Builds the main scene.
void BuildPlayScene(Scene& scene);

}  // namespace anvil::scenes
