#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/RecentNames.h"

namespace anvil {

// Sound output of the context: the window provides one over its audio device; headless runs have none.
class IAudio {
 public:
  virtual ~IAudio() = default;
  // Plays a short effect by name; unknown names are ignored.
  virtual void Play(const std::string& name) = 0;
  // Loops the music track of that name from its start, or stops the music for an empty name; asking for
  // the track that already plays changes nothing.
  virtual void PlayMusic(const std::string& track) = 0;
};

}  // namespace anvil

namespace anvil {

// The names of the effects the game played, kept for the headless driver's `log` (the last 256), and the
// music track playing now.
class PlayedSounds {
 public:
  // The music track playing now; empty while there is no music.
  const std::string& Music() const { return music_; }
  // Records the track that plays from now on (empty: silence).
  void SetMusic(std::string track) { music_ = std::move(track); }

  // Records one effect.
  void Add(const std::string& name) { names_.Add(name); }
  // The effects since the last call, oldest first.
  std::vector<std::string> Take() { return names_.Take(); }

 private:
  RecentNames<256> names_;
  std::string music_;
};

}  // namespace anvil
