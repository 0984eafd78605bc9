/*
 * Gives SDL's audio thread samples that are synthesised beforehand: the constructor fills the
 * effect map while the device is still paused, and Play and PlayMusic then hand over pointers into
 * the maps. The voices, the music pointer and its position are shared with that thread, so once it
 * runs they change under the device lock, which SDL also holds during Callback. A map entry does
 * not move when others are added, so those pointers stay valid.
 */
#include "app/window/SdlAudio.h"

#include <algorithm>
#include <cstring>

#include "app/window/SoundSynth.h"
#include "platform/Log.h"

namespace anvil {

SdlAudio::SdlAudio(bool music) : musicAllowed_(music) {
  // If audio is already running, whoever started it keeps ownership and the destructor leaves it
  // alone.
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::Warning(std::string("no audio device (") + SDL_GetError() + "): the game runs silent");
      return;
    }
    ownsSubsystem_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = SoundSynth::kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &SdlAudio::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // Allowing no changes makes SDL convert for the hardware, so Mix can count on mono floats.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    Log::Warning(std::string("no audio device (") + SDL_GetError() + "): the game runs silent");
    return;
  }
  for (const std::string& name : SoundSynth::EffectNames()) effects_[name] = SoundSynth::Effect(name);
  if (music) tracks_["main"] = SoundSynth::MusicLoop();
  voices_.reserve(16);
  SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
  // Closing waits for a running callback, so it comes before the members that Mix reads are
  // destroyed.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Play(const std::string& name) {
  if (device_ == 0) return;
  auto it = effects_.find(SoundSynth::Canonical(name));
  if (it == effects_.end() || it->second.empty()) return;
  SDL_LockAudioDevice(device_);
  // At most 16 voices: a new sound takes the place of the oldest.
  if (voices_.size() >= 16) voices_.erase(voices_.begin());
  voices_.push_back({&it->second, 0});
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::PlayMusic(const std::string& track) {
  if (device_ == 0 || track == track_) return;
  const std::vector<float>* samples = nullptr;
  if (musicAllowed_ && !track.empty()) {
    auto it = tracks_.find(track);
    // Made on first use, outside the audio thread's lock.
    if (it == tracks_.end()) it = tracks_.emplace(track, SoundSynth::Music(track)).first;
    // An unknown track stays as an empty entry, leaves samples null and so stops the music.
    if (!it->second.empty()) samples = &it->second;
  }
  SDL_LockAudioDevice(device_);
  track_ = samples ? track : std::string();
  music_ = samples;
  musicPosition_ = 0;
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::SetPaused(bool paused) {
  if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudio::Callback(void* self, Uint8* stream, int length) {
  static_cast<SdlAudio*>(self)->Mix(reinterpret_cast<float*>(stream), length / static_cast<int>(sizeof(float)));
}

void SdlAudio::Mix(float* out, int frames) {
  std::memset(out, 0, static_cast<size_t>(frames) * sizeof(float));
  if (music_ && !music_->empty()) {
    for (int i = 0; i < frames; ++i) {
      out[i] = (*music_)[musicPosition_] * 0.5f;
      if (++musicPosition_ >= music_->size()) musicPosition_ = 0;
    }
  }
  for (Voice& v : voices_) {
    const size_t n = std::min(static_cast<size_t>(frames), v.samples->size() - v.position);
    for (size_t i = 0; i < n; ++i) out[i] += (*v.samples)[v.position + i] * 0.6f;
    v.position += n;
  }
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.position >= v.samples->size(); }),
                voices_.end());
  // Three effects at their 0.8 peak would add up to 1.44 after the 0.6 gain.
  for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace anvil
