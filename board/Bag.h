#pragma once
#include "platform/Component.h"

namespace anvil {

class Animator;
class GameManager;
class GameObject;
class SoundManager;

// A pocket button (tagged "Pocket"): a piece dropped on it moves into that pocket.
class Bag : public Component {
 public:
  Bag() { SetPhases(0); }

  // A piece was dropped into this pocket: an error sound when it is the pocket shown, else a pulse.
  void InPocket();

  SoundManager* _soundManager = nullptr;
  GameManager* _gameManager = nullptr;
  Animator* _animator = nullptr;
  int _bagNum = 1;
  GameObject* _bagIcon = nullptr;

 protected:
  void OnCreate() override;
  void OnEnable() override;
};

}  // namespace anvil
