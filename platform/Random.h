#pragma once
#include <cstdint>
#include <random>

namespace anvil {

// The one seedable generator of a game context. Integers are uniform in [a, b), floats in [a, b].
class Random {
 public:
  explicit Random(uint64_t seed = 1) : engine_(seed) {}

  // Restarts the sequence from a seed.
  void Seed(uint64_t seed) { engine_.seed(seed); }
  // Uniform integer in [a, b); returns a when b <= a.
  int Range(int a, int b);
  // Uniform float in [a, b].
  float Range(float a, float b);
  // Raw 64-bit draw, for things such as identifiers.
  uint64_t Next() { return engine_(); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace anvil
