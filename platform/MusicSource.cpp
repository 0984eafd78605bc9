/*
 * Switches the music when a source is enabled or disabled, updating the record of the current
 * track before the audio service.
 */
#include "platform/MusicSource.h"

#include "platform/Audio.h"
#include "platform/Engine.h"

namespace anvil {
namespace {

void Switch(Engine& engine, const std::string& track) {
  if (auto* record = engine.Service<PlayedSounds>()) record->SetMusic(track);
  if (auto* audio = engine.Service<IAudio>()) audio->PlayMusic(track);
}

}  // namespace

void MusicSource::OnEnable() { Switch(GetEngine(), _track); }

void MusicSource::OnDisable() {
  // Another source that took over keeps playing.
  auto* record = GetEngine().Service<PlayedSounds>();
  // Without a record there is nothing to compare, so the switch to no track goes ahead.
  if (record && record->Music() != _track) return;
  Switch(GetEngine(), {});
}

}  // namespace anvil
