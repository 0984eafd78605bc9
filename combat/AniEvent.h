#pragma once
#include <array>
#include <string_view>

#include "platform/Component.h"

namespace anvil {

class Animator;
class EquipWeapon;
class GameManager;
class SoundManager;

// The relay between animation clips and the game: a clip calls an operation by name at a chosen
// moment, and the relay forwards it to the component that owns the behaviour. Each relay fills only the
// references its clips need.
class AniEvent : public Component {
 public:
  AniEvent() { SetPhases(0); }

  void OnAnimationEvent(std::string_view name) override;

  // A hammer struck: the kind's manager creates a forged piece at this object's position.
  void HammerAniEvent();
  // The same for an automatic make.
  void AutoHammerAniEvent();
  // Plays the hammer sound.
  void HammerSoundEvent();
  // Plays the coin sound and returns this object to the effect pool.
  void ItemSound();
  // A flying reward arrived: credits it through the game manager and returns this object to the pool.
  void GetItem();
  // Returns this object to the effect pool.
  void DestroyAniEvent();
  // Hides this object.
  void SetActiveFalse();

  Animator* _animator = nullptr;
  GameManager* _gameManager = nullptr;
  SoundManager* _soundManager = nullptr;
  std::array<EquipWeapon*, 4> _equips{};
  int _hammerType = 0;

 private:
  void ReturnToPool();
};

}  // namespace anvil
