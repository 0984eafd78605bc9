#pragma once
#include <string>
#include <vector>

namespace anvil {

// The game's sound effects and music, made from oscillators and noise at start instead of sound files.
class SoundSynth {
 public:
  // Mono samples in -1..1 at this rate.
  static constexpr int kRate = 44100;

  // The effect names known, in the game's spelling ("coin", "popUp", "lvUp", ...).
  static std::vector<std::string> EffectNames();
  // The effect's name as the game spells it, for the other spellings used ("levelUp" -> "lvUp",
  // "button" -> "btn", "hit" -> "beHit"); unknown names come back unchanged.
  static std::string Canonical(const std::string& name);
  // The samples of a known effect; empty for an unknown name.
  static std::vector<float> Effect(const std::string& name);
  // A gentle loop of music that joins up end to start: the track "main".
  static std::vector<float> MusicLoop();
  // A slower, darker loop for the story: the track "story".
  static std::vector<float> StoryLoop();
  // The samples of a track by name ("main", "story"); empty for an unknown name.
  static std::vector<float> Music(const std::string& track);
};

}  // namespace anvil
