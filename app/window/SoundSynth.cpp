/*
 * Builds sounds by adding layers into a buffer of silence: Buffer sets the length, Tone and Burst
 * mix oscillators and filtered noise into it, and Normalize scales the sum to a fixed peak.
 * Because of that last step the gains in a recipe matter relative to one another, not as loudness.
 * Effect picks a recipe by canonical name, and Music picks one of two chord tables for Loop. The
 * noise starts from fixed seeds, so a sound comes out the same on each run.
 */
#include "app/window/SoundSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>

namespace anvil {
namespace {

constexpr float kTau = 6.28318531f;

// An xorshift generator. A state of zero would stay zero and give a constant -1, so it must start
// from another value.
struct Noise {
  uint32_t state = 0x12345678u;
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state & 0xffffff) / static_cast<float>(0x7fffff) - 1.0f;
  }
};

std::vector<float> Buffer(float seconds) { return std::vector<float>(static_cast<size_t>(seconds * SoundSynth::kRate), 0.0f); }

float T(size_t i) { return static_cast<float>(i) / static_cast<float>(SoundSynth::kRate); }

// Adds a tone with a frequency glide and an attack-decay envelope, starting at `at` seconds.
void Tone(std::vector<float>& out, float at, float length, float f0, float f1, float gain, float decay, int wave = 0) {
  const size_t start = static_cast<size_t>(at * SoundSynth::kRate);
  const size_t n = static_cast<size_t>(length * SoundSynth::kRate);
  float phase = 0.0f;
  // A tone that reaches past the buffer is cut off there; the buffer does not grow.
  for (size_t i = 0; i < n && start + i < out.size(); ++i) {
    const float t = T(i);
    const float f = f0 + (f1 - f0) * (t / length);
    // Phase is summed sample by sample because the frequency glides; at 441 Hz one sample adds
    // 0.01 of a cycle. Taking frequency times t instead would bend the pitch too far.
    phase += f / SoundSynth::kRate;
    const float p = phase - std::floor(phase);
    float v = 0.0f;
    switch (wave) {
      case 0: v = std::sin(kTau * p); break;                       // sine
      case 1: v = p < 0.5f ? 0.6f : -0.6f; break;                  // square
      case 2: v = 4.0f * std::fabs(p - 0.5f) - 1.0f; break;        // triangle
      default: v = (2.0f * p - 1.0f) * 0.7f; break;                // saw
    }
    // The 4 ms rise avoids a click at the start; a decay of 20 leaves about 37% after 0.05 s.
    const float env = std::min(t / 0.004f, 1.0f) * std::exp(-t * decay);
    out[start + i] += v * env * gain;
  }
}

// Adds a burst of noise through a simple low-pass filter.
void Burst(std::vector<float>& out, float at, float length, float gain, float decay, float smooth, uint32_t seed = 7) {
  // Adding 1 keeps seed 0 from giving the generator its stuck zero state.
  Noise noise{seed * 2654435761u + 1};
  const size_t start = static_cast<size_t>(at * SoundSynth::kRate);
  const size_t n = static_cast<size_t>(length * SoundSynth::kRate);
  float y = 0.0f;
  for (size_t i = 0; i < n && start + i < out.size(); ++i) {
    // A smooth of 1 lets the noise through unchanged; 0.08, as in boom, keeps mainly the low
    // rumble.
    y += (noise.Next() - y) * smooth;
    const float t = T(i);
    out[start + i] += y * gain * std::min(t / 0.002f, 1.0f) * std::exp(-t * decay);
  }
}

// Equal temperament: 12 gives 880 Hz, -12 gives 220 Hz and 3 about 523 Hz.
float Note(int semitonesFromA4) { return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f); }

void Normalize(std::vector<float>& v, float peak) {
  float m = 0.0f;
  for (float s : v) m = std::max(m, std::fabs(s));
  // Silence has no peak to scale by, and the division below would fail.
  if (m <= 0.0f) return;
  for (float& s : v) s *= peak / m;
}

}  // namespace

// SdlAudio synthesises these names at start, so a recipe in Effect that is missing here would not
// be found by Play.
std::vector<std::string> SoundSynth::EffectNames() {
  return {"coin", "error", "popUp", "hammer", "boom", "dieBoom", "yeah", "lvUp", "btn", "upgrade",
          "beHit", "criHit", "shouting", "lightning", "move"};
}

std::string SoundSynth::Canonical(const std::string& name) {
  static const std::map<std::string, std::string> kAliases = {
      {"levelUp", "lvUp"}, {"button", "btn"}, {"hit", "beHit"}, {"criticalHit", "criHit"},
      {"dieboom", "dieBoom"}, {"popup", "popUp"}, {"shout", "shouting"}, {"cri_lightning", "lightning"},
  };
  auto it = kAliases.find(name);
  return it == kAliases.end() ? name : it->second;
}

std::vector<float> SoundSynth::Effect(const std::string& raw) {
  const std::string name = Canonical(raw);
  std::vector<float> out;
  if (name == "coin") {
    out = Buffer(0.32f);
    Tone(out, 0.0f, 0.08f, Note(14), Note(14), 0.5f, 20.0f, 1);
    Tone(out, 0.07f, 0.25f, Note(19), Note(19), 0.5f, 14.0f, 1);
  } else if (name == "error") {
    out = Buffer(0.34f);
    Tone(out, 0.0f, 0.14f, 180.0f, 160.0f, 0.5f, 6.0f, 3);
    Tone(out, 0.17f, 0.16f, 150.0f, 130.0f, 0.5f, 6.0f, 3);
  } else if (name == "popUp") {
    out = Buffer(0.2f);
    Tone(out, 0.0f, 0.18f, 420.0f, 980.0f, 0.6f, 12.0f, 0);
    Tone(out, 0.0f, 0.18f, 840.0f, 1960.0f, 0.15f, 14.0f, 2);
  } else if (name == "hammer") {
    out = Buffer(0.6f);
    Burst(out, 0.0f, 0.05f, 0.6f, 60.0f, 0.6f, 3);
    // The partials are not multiples of one another, which sounds like struck metal, and the
    // higher ones die sooner: the decay is about 7.9 at 523 Hz and 11.6 at 2730 Hz.
    for (float f : {523.0f, 1187.0f, 1951.0f, 2730.0f}) Tone(out, 0.0f, 0.6f, f, f * 0.998f, 0.25f, 7.0f + f / 600.0f, 0);
  } else if (name == "boom") {
    out = Buffer(0.7f);
    Burst(out, 0.0f, 0.7f, 0.9f, 6.0f, 0.08f, 11);
    Tone(out, 0.0f, 0.5f, 120.0f, 38.0f, 0.8f, 6.0f, 0);
  } else if (name == "dieBoom") {
    out = Buffer(0.55f);
    Burst(out, 0.0f, 0.55f, 0.7f, 7.0f, 0.15f, 5);
    Tone(out, 0.0f, 0.4f, 300.0f, 80.0f, 0.4f, 7.0f, 2);
  } else if (name == "yeah") {
    out = Buffer(0.5f);
    const std::array<int, 4> notes = {3, 7, 10, 15};
    for (size_t i = 0; i < notes.size(); ++i) Tone(out, 0.07f * static_cast<float>(i), 0.25f, Note(notes[i]), Note(notes[i]), 0.4f, 9.0f, 2);
  } else if (name == "lvUp") {
    out = Buffer(0.9f);
    const std::array<int, 6> notes = {3, 7, 10, 15, 19, 22};
    for (size_t i = 0; i < notes.size(); ++i) {
      Tone(out, 0.08f * static_cast<float>(i), 0.4f, Note(notes[i]), Note(notes[i]), 0.35f, 6.0f, 1);
      Tone(out, 0.08f * static_cast<float>(i), 0.4f, Note(notes[i] + 12), Note(notes[i] + 12), 0.1f, 8.0f, 0);
    }
  } else if (name == "btn") {
    out = Buffer(0.06f);
    Tone(out, 0.0f, 0.05f, 1500.0f, 1100.0f, 0.45f, 60.0f, 0);
  } else if (name == "upgrade") {
    out = Buffer(0.45f);
    Tone(out, 0.0f, 0.2f, Note(10), Note(10), 0.45f, 10.0f, 2);
    Tone(out, 0.1f, 0.35f, Note(17), Note(17), 0.45f, 7.0f, 2);
  } else if (name == "beHit") {
    out = Buffer(0.16f);
    Burst(out, 0.0f, 0.16f, 0.8f, 30.0f, 0.25f, 9);
    Tone(out, 0.0f, 0.12f, 220.0f, 90.0f, 0.5f, 25.0f, 0);
  } else if (name == "criHit") {
    out = Buffer(0.35f);
    Burst(out, 0.0f, 0.2f, 0.9f, 22.0f, 0.45f, 13);
    Tone(out, 0.0f, 0.35f, 1800.0f, 1700.0f, 0.25f, 10.0f, 0);
    Tone(out, 0.0f, 0.15f, 260.0f, 80.0f, 0.6f, 18.0f, 0);
  } else if (name == "shouting") {
    out = Buffer(0.35f);
    Tone(out, 0.0f, 0.35f, 210.0f, 170.0f, 0.5f, 5.0f, 3);
    Tone(out, 0.0f, 0.35f, 630.0f, 520.0f, 0.2f, 6.0f, 0);
    Burst(out, 0.0f, 0.1f, 0.2f, 30.0f, 0.5f, 17);
  } else if (name == "lightning") {
    out = Buffer(0.6f);
    // Five overlapping cracks 0.06 s apart; separate seeds keep them from being copies of the same
    // noise.
    for (int i = 0; i < 5; ++i) Burst(out, 0.06f * static_cast<float>(i), 0.3f, 0.7f, 14.0f, 0.9f, static_cast<uint32_t>(20 + i));
    Tone(out, 0.0f, 0.6f, 90.0f, 40.0f, 0.5f, 4.0f, 3);
  } else if (name == "move") {
    out = Buffer(0.08f);
    Burst(out, 0.0f, 0.08f, 0.35f, 50.0f, 0.2f, 23);
  }
  if (!out.empty()) Normalize(out, 0.8f);
  return out;
}

namespace {

// Eight bars over four chords (semitones from A 440): a soft pad, a bass on beats one and three and a
// plucked arpeggio, at `tempo` beats a minute; a short fade at both ends hides the seam of the loop.
std::vector<float> Loop(float tempo, const std::array<std::array<int, 3>, 4>& chords, float arpeggio) {
  // At 96 beats a minute a beat is 0.625 s, a bar 2.5 s and the whole loop 20 s.
  const float beat = 60.0f / tempo;
  constexpr int bars = 8;
  std::vector<float> out = Buffer(beat * 4 * bars);
  static const std::array<int, 8> pattern = {0, 1, 2, 1, 0, 2, 1, 2};
  for (int bar = 0; bar < bars; ++bar) {
    const auto& chord = chords[static_cast<size_t>(bar % 4)];
    const float start = beat * 4 * static_cast<float>(bar);
    for (int note : chord) Tone(out, start, beat * 4, Note(note), Note(note), 0.07f, 0.35f, 2);
    Tone(out, start, beat * 2, Note(chord[0] - 12), Note(chord[0] - 12), 0.22f, 1.2f, 0);
    Tone(out, start + beat * 2, beat * 2, Note(chord[0] - 12), Note(chord[0] - 12), 0.18f, 1.2f, 0);
    for (int step = 0; step < 8 && arpeggio > 0.0f; ++step) {
      // The pattern picks a chord note an octave up; in bars five to eight the last step goes two
      // semitones higher, so the second half differs from the first.
      const int note = chord[static_cast<size_t>(pattern[static_cast<size_t>(step)])] + 12 + (bar % 8 >= 4 && step == 7 ? 2 : 0);
      Tone(out, start + beat * 0.5f * static_cast<float>(step), beat * 0.5f, Note(note), Note(note), arpeggio, 7.0f, 1);
    }
  }
  // 441 samples, or 10 ms. The first and last samples become 0, so the jump from end to start
  // makes no click.
  const size_t edge = SoundSynth::kRate / 100;
  for (size_t i = 0; i < edge && i < out.size(); ++i) {
    const float k = static_cast<float>(i) / static_cast<float>(edge);
    out[i] *= k;
    out[out.size() - 1 - i] *= k;
  }
  Normalize(out, 0.35f);
  return out;
}

}  // namespace

std::vector<float> SoundSynth::MusicLoop() {
  // C major, G major, A minor and F major as semitone offsets; for instance -9, -5, -2 are C, E
  // and G below A 440.
  return Loop(96.0f, {{{-9, -5, -2}, {-14, -10, -7}, {-12, -9, -5}, {-16, -12, -9}}}, 0.09f);
}

std::vector<float> SoundSynth::StoryLoop() {
  // A minor, F major, D minor and G major; at 70 beats a minute the loop lasts about 27.4 s.
  return Loop(70.0f, {{{-12, -9, -5}, {-16, -12, -9}, {-19, -16, -12}, {-14, -10, -7}}}, 0.05f);
}

std::vector<float> SoundSynth::Music(const std::string& track) {
  if (track == "main") return MusicLoop();
  if (track == "story") return StoryLoop();
  return {};
}

}  // namespace anvil
