/*
 * Ties each scene name to the function that builds it, so the engine can build scenes by name.
 */
#include "scenes/Scenes.h"

namespace anvil::scenes {

void RegisterScenes(Engine& engine) {
  engine.RegisterScene(SCENE_INTRO, BuildIntroScene);
  engine.RegisterScene(SCENE_STORY, BuildStoryScene);
  engine.RegisterScene(SCENE_SELECT, BuildSelectScene);
  engine.RegisterScene(SCENE_TUTORIAL, BuildTutorialScene);
  engine.RegisterScene(SCENE_PLAY, BuildPlayScene);
}

}  // namespace anvil::scenes
