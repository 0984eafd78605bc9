#pragma once
#include "platform/Component.h"

namespace anvil {

// Chapters, stage changes and the dungeon.
class StageManager : public Component {
 public:
  StageManager() { SetPhases(0); }

  // A new highest equipment tier may unlock a chapter.
  virtual void CheckMapLevel() {}
  // A new highest pet tier may unlock a chapter.
  virtual void CheckPetMapLevel() {}
};

}  // namespace anvil
