/*
 * Plays a named effect through the engine's audio service after noting it in PlayedSounds,
 * skipping whichever service is absent; a player whose parent object is inactive stays silent.
 */
#include "ui/PlayOneShot.h"

#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace anvil {

void PlayEffect(Engine& engine, const std::string& name) {
  if (auto* record = engine.Service<PlayedSounds>()) record->Add(name);
  if (auto* audio = engine.Service<IAudio>()) audio->Play(name);
}

void PlayOneShot::OnCreate() { _fx = gameObject().Parent(); }

void PlayOneShot::PlaySound() {
  if (_fx && !_fx->ActiveInHierarchy()) return;
  PlayEffect(GetEngine(), _sound);
}

}  // namespace anvil
