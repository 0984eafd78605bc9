#include "platform/Random.h"

namespace anvil {

int Random::Range(int a, int b) {
  if (b <= a) return a;
  // Rejection sampling keeps the draw exactly uniform and the same on every standard library.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
  const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t draw;
  do {
    draw = engine_();
  } while (draw >= limit);
  return static_cast<int>(a + static_cast<int64_t>(draw % span));
}

float Random::Range(float a, float b) {
  // 24 random bits give every float step of [0, 1] including both ends.
  const uint64_t bits = engine_() >> 40;
  const float unit = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
  return a + (b - a) * unit;
}

}  // namespace anvil
