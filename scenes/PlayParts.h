#pragma once
#include "platform/Scene.h"

namespace anvil {
class GameManager;
class ParentComponent;
class PlayerState;
class PopUpManager;
class SoundManager;
class OptionManager;
class BigNumber;
class GameObject;
class CObjectPool;
class EquipObjectPool;
class MonObjectPool;
}  // namespace anvil

namespace anvil::scenes {

// What the parts of the main scene's builder share: the managers made first and the objects the parts
// hang their own objects under.
struct PlayRefs {
  GameObject* main = nullptr;       // the parent of the managers, carrying the ParentComponent
  GameObject* canvas = nullptr;     // the main interface canvas
  GameObject* overlay = nullptr;    // the popup canvas
  ParentComponent* hub = nullptr;
  GameManager* gameManager = nullptr;
  PlayerState* playerState = nullptr;
  PopUpManager* popUpManager = nullptr;
  SoundManager* soundManager = nullptr;
  OptionManager* optionManager = nullptr;
  BigNumber* bigNumber = nullptr;
  CObjectPool* generalPool = nullptr;
  EquipObjectPool* equipPool = nullptr;
  MonObjectPool* monsterPool = nullptr;
};

// The forge board: category managers, pieces, hammers, effects, the anvil, the book and the guide.
void BuildBoard(Scene& scene, PlayRefs& refs);

// Builds the battle strip: the warrior, monsters, stages and dungeon, pets, their effects and the interface
// of the fight; called once the managers are in `refs` (after the board, whose managers it joins).
void BuildCombat(Scene& scene, PlayRefs& refs);

}  // namespace anvil::scenes
