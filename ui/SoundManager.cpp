/*
 * A muted effect returns before it is recorded, so TakePlayed lists only names that were passed on
 * to PlayEffect.
 */
#include "ui/SoundManager.h"

#include "platform/GameObject.h"
#include "ui/PlayOneShot.h"

namespace anvil {

void SoundManager::PlaySound(const std::string& name) {
  if (!_soundOn || (_fx && !_fx->ActiveInHierarchy())) return;
  played_.Add(name);
  PlayEffect(GetEngine(), name);
}

}  // namespace anvil
