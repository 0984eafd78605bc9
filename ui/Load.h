#pragma once
#include <string>

#include "platform/Component.h"

namespace anvil {

class GameObject;
class Image;

// The loading screen of the first-run path: shows itself, loads the next scene and lets it take over only
// after a fixed time on screen, so that every scene change of the path shows the screen the same way.
class Load : public Component {
 public:
  Load() { SetPhases(0); }

  // Shows `_loading` and loads `sceneName`, which becomes the scene once LOAD_SECONDS of frame time have
  // passed; only the first call of an instance starts a load, later ones are ignored.
  void LoadStart(const std::string& sceneName);
  // True once a load was started.
  bool Started() const { return _isDone; }

  // The least time the screen shows before the new scene takes over, in seconds.
  static constexpr float LOAD_SECONDS = 5.0f;

  GameObject* _loading = nullptr;  // the screen
  Image* _slider = nullptr;        // its bar, filled with the time shown over LOAD_SECONDS
  float _fTime = 0.0f;
  bool _isDone = false;

 private:
  Routine Loading(std::string sceneName);
};

}  // namespace anvil
