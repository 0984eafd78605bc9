#pragma once
#include <string>

#include "platform/Component.h"

namespace anvil {

// Keeps its object alive across scene loads (one instance only) until the scene named `_sceneName` is
// the active one, checked every second; then the object removes itself.
class DontDestroy : public Component {
 public:
  DontDestroy() { SetPhases(0); }

  std::string _sceneName;
  float checkTime = 1.0f;

  // The instance that survives scene loads, or nullptr.
  static DontDestroy* Instance(const Engine& engine);

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  Routine WatchScene();
  bool duplicate_ = false;
};

}  // namespace anvil
