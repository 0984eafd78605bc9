#include "ui/SoundManager.h"

#include "platform/Audio.h"
#include "platform/Engine.h"

namespace anvil {

void SoundManager::PlaySound(const std::string& name) {
  if (!_soundOn) return;
  played_.push_back(name);
  if (played_.size() > 256) played_.erase(played_.begin());
  if (auto* audio = GetEngine().Service<IAudio>()) audio->Play(name);
}

}  // namespace anvil
