#include "combat/AniEvent.h"

#include <string>

#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "board/ObjectPool.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "ui/SoundManager.h"

namespace anvil {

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
  }
}

void AniEvent::ReturnToPool() {
  if (CObjectPool::current) CObjectPool::current->PoolObject(gameObject());
}

void AniEvent::HammerAniEvent() {
  if (_hammerType < 0 || _hammerType > 3 || !_equips[_hammerType]) {
    Log::Warning("hammer of kind " + std::to_string(_hammerType) + " has no category manager");
    return;
  }
  const Vec2 at = gameObject().Position();
  _equips[_hammerType]->CreateDefultEquip(_hammerType, at.x, at.y, false);
}

void AniEvent::AutoHammerAniEvent() {
  if (_hammerType < 0 || _hammerType > 3 || !_equips[_hammerType]) {
    Log::Warning("hammer of kind " + std::to_string(_hammerType) + " has no category manager");
    return;
  }
  const Vec2 at = gameObject().Position();
  _equips[_hammerType]->CreateDefultEquip(_hammerType, at.x, at.y, true);
}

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
  ReturnToPool();
}

void AniEvent::DestroyAniEvent() { ReturnToPool(); }

void AniEvent::SetActiveFalse() { gameObject().SetActive(false); }

}  // namespace anvil
