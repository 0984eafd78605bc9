#pragma once
#include <map>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/Audio.h"

namespace anvil {

// The window's sound: the synthesised effects and the music loop mixed on SDL's audio thread. With no
// audio device it stays silent (logged once) and every call does nothing.
class SdlAudio final : public IAudio {
 public:
  // Opens the default audio device; `music` starts the music loop.
  explicit SdlAudio(bool music = true);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Plays a short effect by name; unknown names are ignored.
  void Play(const std::string& name) override;
  // True when a device is open.
  bool Open() const { return device_ != 0; }
  // Holds the sound while the game is paused, and lets it go on after.
  void SetPaused(bool paused);

 private:
  struct Voice {
    const std::vector<float>* samples;
    size_t position;
  };
  static void Callback(void* self, Uint8* stream, int length);
  void Mix(float* out, int frames);

  SDL_AudioDeviceID device_ = 0;
  bool ownsSubsystem_ = false;
  std::map<std::string, std::vector<float>> effects_;
  std::vector<float> music_;
  size_t musicPosition_ = 0;
  std::vector<Voice> voices_;
};

}  // namespace anvil
