#pragma once
#include <string>
#include <utility>

#include "platform/Component.h"

namespace anvil {

class GameObject;

// A one-shot sound player on a scene object: plays its effect once, only while its sound-effects parent
// object is active (switching effects off in the options deactivates that object).
class PlayOneShot : public Component {
 public:
  // A player of the effect named `sound`.
  explicit PlayOneShot(std::string sound = {}) : _sound(std::move(sound)) { SetPhases(0); }

  // Plays `_sound` once when `_fx` is active.
  void PlaySound();

  GameObject* _fx = nullptr;  // its parent object, taken at creation
  std::string _sound;

 protected:
  void OnCreate() override;
};

// Plays an effect through the context's audio service and records it for the headless log; shared by the
// one-shot players and the sound manager.
void PlayEffect(class Engine& engine, const std::string& name);

}  // namespace anvil
