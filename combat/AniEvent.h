#pragma once
#include <array>
#include <string>
#include <string_view>

#include "board/EquipKind.h"
#include "platform/Component.h"

namespace anvil {

class Animator;
class EquipWeapon;
class GameManager;
class GameObject;
class Generator;
class IntroManager;
class Pet;
class PlayerState;
class PopUpManager;
class SoundManager;
class StageManager;
class Text;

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

  // Stage-change clips: kind 0 advances the stage, kind 1 restarts it after a lost boss fight (caution 4
  // is hidden and the kill count restarts), any kind changes the backgrounds. A clip names the kind in
  // brackets: "ChangeStageBackground(0)".
  void ChangeStageBackground(int kindNum);
  // The end of a stage change: the next monster; returns this object to the effect pool.
  void CheckGen();
  // The hit frame of a pet's attack clip.
  void PetAttack();
  // The warrior's attack clip: one swing, the hit effect, the next swing.
  void Attack();
  void AttackEffect();
  void AttackEndEvent();
  // The warrior's attack clip: a lightning chance.
  void LightningAttackEvent();
  // The end of the critical-lightning effect: skill button 1 returns; this object goes back to the pool.
  void LightningBestAttackEnd();
  // A hammer that has not struck yet strikes at once and goes back to its pool; anything else is left as
  // it is. True when it struck.
  bool StrikeNow();
  // The new-equipment popup remembers the change the warrior is to wear (applying one still pending).
  void EquipEventStart(EquipWeapon* ew, int level, const std::string& sp);
  // The popup's middle: the warrior wears the remembered change, and the popup closes.
  void EquipEventMiddle();
  // Sets the bool parameter `aniName` of the own animator.
  void AniStart(std::string_view aniName);
  // Shows the intro's start button.
  void AniSuccess();
  // Shows the next button of the scene.
  void ShowClickNextBtn();
  // Closes the own popup unless it is closing already.
  void CheckArtifactBtn();
  // True while an equipment change waits for the popup's middle.
  bool EquipPending() const { return _equipWeapon != nullptr; }

  Animator* _animator = nullptr;
  GameManager* _gameManager = nullptr;
  SoundManager* _soundManager = nullptr;
  std::array<EquipWeapon*, KIND_COUNT> _equips{};
  int _hammerType = 0;
  // The hammer already struck in this use: a hammer hidden with its tab after the strike replays its clip
  // when the tab comes back, and must not forge a second piece.
  bool _struck = false;
  Generator* _generator = nullptr;
  StageManager* _stageManager = nullptr;
  PlayerState* _playerState = nullptr;
  PopUpManager* _popUpManager = nullptr;
  Pet* _pet = nullptr;
  Text* _dmgText = nullptr;
  IntroManager* _introManager = nullptr;
  GameObject* _nextBtn = nullptr;
  // The equipment change the new-equipment popup waits to apply.
  EquipWeapon* _equipWeapon = nullptr;
  int _equipLevel = 0;
  std::string _equipSp;

 protected:
  void OnCreate() override;

 private:
  void ApplyEquipChange();
  void ReturnToPool();
  // The hammer's strike: the kind's manager forges a piece here, once per use of the hammer.
  void Strike(bool autoMake);
};

}  // namespace anvil
