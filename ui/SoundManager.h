#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/Component.h"

namespace anvil {

class GameObject;

// Plays the game's sound effects by name through the context's audio service, when there is one, and
// keeps the names played so that headless runs can see them.
class SoundManager : public Component {
 public:
  SoundManager() { SetPhases(0); }

  // Plays the named effect ("coin", "error", "popUp", "hammer", ...).
  void PlaySound(const std::string& name);
  // The effects played since the last call.
  std::vector<std::string> TakePlayed() { return std::exchange(played_, {}); }

  bool _soundOn = true;
  GameObject* _fx = nullptr;  // the sound-effects object: every effect is silent while it is inactive

 private:
  std::vector<std::string> played_;
};

}  // namespace anvil
