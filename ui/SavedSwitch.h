#pragma once
#include "platform/Component.h"

namespace anvil {

// The music or the sound effects of a scene before the main one: its object goes off at creation when the
// player switched that sound off in the options (the save's "OnOffBtn0" or "OnOffBtn1" is true).
class SavedSwitch : public Component {
 public:
  // A switch of option `num`: 0 the music, 1 the sound effects.
  explicit SavedSwitch(int num = 0) : _num(num) { SetPhases(0); }

  int _num;

 protected:
  void OnCreate() override;
};

}  // namespace anvil
