#pragma once

namespace anvil {

// The chapters of the fight, numbered 1..CHAPTER_COUNT; arrays of chapters are indexed chapter - 1.
inline constexpr int CHAPTER_COUNT = 8;

// Monsters of one stage, counting its boss: kills 0..MONSTERS_PER_STAGE, the last one is the boss.
inline constexpr int MONSTERS_PER_STAGE = 10;

// The warriors that can be owned, with ids 0..WARRIOR_COUNT - 1 (0 and 1 are the two default warriors).
inline constexpr int WARRIOR_COUNT = 8;

}  // namespace anvil
