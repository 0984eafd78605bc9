#pragma once
#include <array>

#include "combat/CombatLimits.h"
#include "platform/Component.h"

namespace anvil {

class GameObject;
class Generator;
class StageManager;

// The marks of the map: a lock on every chapter that fails its unlock test and a ring on the chapter being
// played, or on the dungeon button while in the dungeon. They follow the game every frame the map shows.
class ChapterMap : public Component {
 public:
  ChapterMap() { SetPhases(kUpdate); }

  // Scene values.
  StageManager* _stageManager = nullptr;
  Generator* _generator = nullptr;
  std::array<GameObject*, CHAPTER_COUNT> _lock{};
  std::array<GameObject*, CHAPTER_COUNT> _current{};
  GameObject* _dungeonCurrent = nullptr;

 protected:
  void OnEnable() override { Refresh(); }
  void OnUpdate() override { Refresh(); }

 private:
  void Refresh();
};

}  // namespace anvil
