#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/RecentNames.h"

namespace anvil {

class GameObject;

// Plays the game's sound effects by name through the context's audio service, when there is one, and
// keeps the names played so that headless runs can see them.
class SoundManager : public Component {
 public:
  SoundManager() { SetPhases(0); }

  // Plays the named effect ("coin", "error", "popUp", "hammer", ...).
  void PlaySound(const std::string& name);
  // The effects played since the last call (the last 256).
  std::vector<std::string> TakePlayed() { return played_.Take(); }

  bool _soundOn = true;
  GameObject* _fx = nullptr;  // the sound-effects object: every effect is silent while it is inactive

 private:
  RecentNames<256> played_;
};

}  // namespace anvil
