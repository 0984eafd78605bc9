/*
 * Turns the event names sent by animation clips into calls on the game's components.
 * OnAnimationEvent picks the operation by name, and most operations forward to a referenced
 * component if it is set. Objects that come from the pool end their use through ReturnToPool,
 * which also clears _struck so that the next use can strike again. An equipment change is held
 * between EquipEventStart and EquipEventMiddle, and ApplyEquipChange hands it over once.
 */
#include "combat/AniEvent.h"

#include <string>

#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "board/ObjectPool.h"
#include "combat/Generator.h"
#include "combat/Pet.h"
#include "combat/PlayerState.h"
#include "combat/StageManager.h"
#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "ui/IntroManager.h"
#include "ui/PopUpManager.h"
#include "ui/SoundManager.h"

namespace anvil {

namespace {

// The argument of an event name written "Name(argument)"; empty without brackets.
std::string_view Argument(std::string_view name) {
  // Takes the text between the first opening and the last closing bracket: in "AniStart(Open)"
  // they stand at 8 and 13, so four characters from 9 give "Open". The result is a view into the
  // name and lives no longer than it does.
  const size_t open = name.find('(');
  const size_t close = name.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close <= open) return {};
  return name.substr(open + 1, close - open - 1);
}

}  // namespace

void AniEvent::OnCreate() {
  if (!_animator) _animator = gameObject().GetComponent<Animator>();
}

// Names are matched whole, except the two that may carry an argument, which are matched by their
// beginning. An unknown name is ignored without a log entry.
void AniEvent::OnAnimationEvent(std::string_view name) {
  if (name == "HammerAniEvent") {
    HammerAniEvent();
  } else if (name == "AutoHammerAniEvent") {
    AutoHammerAniEvent();
  } else if (name == "HammerSoundEvent") {
    HammerSoundEvent();
  } else if (name == "ItemSound") {
    ItemSound();
  } else if (name == "GetItem") {
    GetItem();
  } else if (name == "DestroyAniEvent") {
    DestroyAniEvent();
  } else if (name == "SetActiveFalse") {
    SetActiveFalse();
  } else if (name.starts_with("ChangeStageBackground")) {
    // The kind stands in brackets after the name; a name without one changes the backgrounds only.
    int kind = 2;
    // Only the one character after the bracket is read, so kinds are single digits; anything else
    // leaves the kind at 2, which matches neither special case.
    const size_t open = name.find('(');
    if (open != std::string_view::npos && open + 1 < name.size()) {
      const char digit = name[open + 1];
      if (digit >= '0' && digit <= '9') kind = digit - '0';
    }
    ChangeStageBackground(kind);
  } else if (name == "CheckGen") {
    CheckGen();
  } else if (name == "PetAttack") {
    PetAttack();
  } else if (name == "Attack") {
    Attack();
  } else if (name == "AttackEffect") {
    AttackEffect();
  } else if (name == "AttackEndEvent") {
    AttackEndEvent();
  } else if (name == "LightningAttackEvent" || name == "LightningAttackAnimationEvent") {
    LightningAttackEvent();
  } else if (name == "LightningBestAttackEnd") {
    LightningBestAttackEnd();
  } else if (name == "EquipEventMiddle") {
    EquipEventMiddle();
  } else if (name.starts_with("AniStart")) {
    AniStart(Argument(name));
  } else if (name == "AniSuccess") {
    AniSuccess();
  } else if (name == "ShowClickNextBtn") {
    ShowClickNextBtn();
  } else if (name == "CheckArtifactBtn") {
    CheckArtifactBtn();
  }
}

void AniEvent::ReturnToPool() {
  _struck = false;
  if (CObjectPool::current) CObjectPool::current->PoolObject(gameObject());
}

void AniEvent::Strike(bool autoMake) {
  // A missing manager leaves _struck false, so the hammer does not count as used.
  if (!IsKind(_hammerType) || !_equips[_hammerType]) {
    Log::Warning("hammer of kind " + std::to_string(_hammerType) + " has no category manager");
    return;
  }
  if (_struck) return;
  // Set before the piece is created, so a further strike event during or after the creation stops
  // at the check above.
  _struck = true;
  const Vec2 at = gameObject().Position();
  _equips[_hammerType]->CreateDefultEquip(_hammerType, at.x, at.y, autoMake);
}

// If level 3 is still pending when level 4 arrives, level 3 is applied here and level 4 waits for
// the popup's middle.
void AniEvent::EquipEventStart(EquipWeapon* ew, int level, const std::string& sp) {
  // A second new tier before the first popup's middle: the first change is worn at once, none is lost.
  ApplyEquipChange();
  _equipWeapon = ew;
  _equipLevel = level;
  _equipSp = sp;
}

void AniEvent::ApplyEquipChange() {
  EquipWeapon* ew = _equipWeapon;
  // The pointer is cleared before the call, so EquipPending is already false while ChangeEquip
  // runs and a repeated call applies nothing.
  _equipWeapon = nullptr;
  if (ew) ew->ChangeEquip(_equipLevel, _equipSp);
}

void AniEvent::EquipEventMiddle() {
  ApplyEquipChange();
  // The trigger is not set again when the animator is already in its closing state.
  if (_animator && !_animator->IsInState("Close")) _animator->SetTrigger("Close");
}

void AniEvent::AniStart(std::string_view aniName) {
  if (_animator && !aniName.empty()) _animator->SetBool(aniName, true);
}

void AniEvent::AniSuccess() {
  if (_introManager) SetActiveIf(_introManager->_startBtn, true);
}

void AniEvent::ShowClickNextBtn() { SetActiveIf(_nextBtn, true); }

void AniEvent::CheckArtifactBtn() {
  if (_animator && !_animator->IsInState("Close")) _animator->SetTrigger("Close");
}

bool AniEvent::StrikeNow() {
  // Repeats the conditions of Strike so that true is returned only when a strike really ran, and
  // so that an object without a manager causes no warning here.
  if (!IsKind(_hammerType) || !_equips[_hammerType] || _struck) return false;
  Strike(false);
  ReturnToPool();
  return true;
}

void AniEvent::HammerAniEvent() { Strike(false); }

void AniEvent::AutoHammerAniEvent() { Strike(true); }

void AniEvent::HammerSoundEvent() {
  if (_soundManager) _soundManager->PlaySound("hammer");
}

void AniEvent::ItemSound() {
  if (_soundManager) _soundManager->PlaySound("coin");
  ReturnToPool();
}

void AniEvent::GetItem() {
  if (_gameManager) {
    _gameManager->GetItem(_hammerType);
  } else {
    Log::Warning("reward arrived at \"" + gameObject().Name() + "\" with no game manager to credit it");
  }
  // The object goes back to the pool even when nothing could be credited; otherwise it would stay
  // in the scene.
  ReturnToPool();
}

void AniEvent::DestroyAniEvent() { ReturnToPool(); }

void AniEvent::SetActiveFalse() { gameObject().SetActive(false); }

void AniEvent::ChangeStageBackground(int kindNum) {
  if (kindNum == 1) {
    // Index 4 needs at least five texts. The popup is closed only if that text is the one switched
    // on, so a popup showing another caution stays open.
    if (_popUpManager && _popUpManager->_cautionText.size() > 4) {
      GameObject* text = _popUpManager->_cautionText[4];
      if (text && text->ActiveSelf()) {
        text->SetActive(false);
        if (_popUpManager->_cautionPopUpAni) _popUpManager->_cautionPopUpAni->SetActive(false);
      }
    }
    // The kill count restarts whether or not the caution was showing.
    if (_generator) _generator->SetKills(0);
  } else if (kindNum == 0) {
    if (_generator) _generator->ApplyWin();
  }
  // Runs for every kind, and after the generator has taken in the win or the reset.
  if (_stageManager) _stageManager->ChangeStageBackground();
}

void AniEvent::CheckGen() {
  // The next monster is requested before this object is given back, and the object returns even
  // without a generator.
  if (_generator) _generator->Regen();
  ReturnToPool();
}

void AniEvent::PetAttack() {
  if (_pet) _pet->PetAttack();
}

void AniEvent::Attack() {
  if (_playerState) _playerState->Attack();
}

void AniEvent::AttackEffect() {
  if (_playerState) _playerState->AttackEffect();
}

void AniEvent::AttackEndEvent() {
  if (_playerState) _playerState->AttackEndEvent();
}

void AniEvent::LightningAttackEvent() {
  if (_playerState) _playerState->LightningAttackAnimationEvent();
}

void AniEvent::LightningBestAttackEnd() {
  if (_playerState) _playerState->LightningCriEnd();
  ReturnToPool();
}

}  // namespace anvil
