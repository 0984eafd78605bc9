#pragma once
#include <array>

namespace anvil {

// The scenes of the game by name.
inline constexpr const char* SCENE_INTRO = "Intro";
inline constexpr const char* SCENE_STORY = "Story";
inline constexpr const char* SCENE_SELECT = "Select";
inline constexpr const char* SCENE_TUTORIAL = "Tutorial";
inline constexpr const char* SCENE_PLAY = "Play";

// The scene behind the intro's start button for each value of the scene progress tag "ScPro".
inline constexpr std::array<const char*, 4> SCENE_OF_PROGRESS = {SCENE_STORY, SCENE_SELECT, SCENE_TUTORIAL, SCENE_PLAY};
// The scene progress once the story, the warrior selection and the tutorial are done.
inline constexpr int PROGRESS_STORY_DONE = 1;
inline constexpr int PROGRESS_SELECT_DONE = 2;
inline constexpr int PROGRESS_TUTORIAL_DONE = 3;

// True for a value of "ScPro" that names a scene.
inline bool IsSceneProgress(int value) { return value >= 0 && value < static_cast<int>(SCENE_OF_PROGRESS.size()); }

}  // namespace anvil
