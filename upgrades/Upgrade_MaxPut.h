#pragma once
#include "platform/Component.h"

namespace anvil {

// The pocket-capacity upgrade: how many pockets each tab has unlocked.
class Upgrade_MaxPut : public Component {
 public:
  Upgrade_MaxPut() { SetPhases(0); }

  int pocketCount = 1;
};

}  // namespace anvil
