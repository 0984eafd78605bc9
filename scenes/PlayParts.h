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

}  // namespace anvil::scenes
