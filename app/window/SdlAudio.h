#pragma once
#include <map>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/Audio.h"

namespace anvil {

// The window's sound: the synthesised effects and the music track asked for, mixed on SDL's audio thread.
// With no audio device it stays silent (logged once) and every call does nothing.
class SdlAudio final : public IAudio {
 public:
  // Opens the default audio device; without `music` no track is ever played.
  explicit SdlAudio(bool music = true);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Plays a short effect by name; unknown names are ignored.
  void Play(const std::string& name) override;
  // Loops a track ("main", "story"); an empty or unknown name stops the music.
  void PlayMusic(const std::string& track) override;
  // The track playing now; empty while silent.
  std::string MusicTrack() const { return track_; }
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
  bool musicAllowed_ = true;
  std::map<std::string, std::vector<float>> tracks_;
  std::string track_;
  const std::vector<float>* music_ = nullptr;  // the samples of track_, read by the audio thread
  size_t musicPosition_ = 0;
  std::vector<Voice> voices_;
};

}  // namespace anvil
