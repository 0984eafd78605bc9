#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace anvil {

// What a run of kills found: every kill lands at a random moment of a burst of play (forging, merging,
// tab changes, a periodic save), and the next start is checked against the last state that was on disk.
struct KillFigures {
  int kills = 0;          // driver processes ended by SIGKILL
  int savesLost = 0;      // starts that found less than the last state on disk (coins, pieces' power)
  int damaged = 0;        // starts that found a damaged save (kept aside, restored from the backup)
  int countsBroken = 0;   // starts whose piece counts disagree with the pieces on the board
  std::vector<std::string> faults;  // what each of those was, for the test's message
};

// Plays `kills` rounds on the save folder `data` with anvil-cli: start (checked), pause to put the state on
// disk, a burst of commands written at once, SIGKILL after a random delay. Each start's clock is ten
// minutes after the one before. `seed` makes the bursts and the delays.
KillFigures RandomKills(const std::filesystem::path& data, const std::filesystem::path& scratch, int kills, uint32_t seed);

}  // namespace anvil
