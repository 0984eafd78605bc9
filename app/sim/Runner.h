#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/sim/ProgressBar.h"
#include "app/sim/SimOptions.h"

namespace anvil {

// A run that did not end well: its seed and what it said.
struct RunFailure {
  uint64_t seed = 0;
  std::string message;
};

// Plays every seed of `options` (seed, seed + 1, ...), each in a worker process of its own started from the
// program at `self`, `jobs` at a time from as many threads. The game keeps process-wide events and pools,
// so two games never share a process. Stops starting runs after a failure; returns the failures.
std::vector<RunFailure> RunSeeds(const SimOptions& options, const std::filesystem::path& self, int jobs,
                                 ProgressBar& progress);

}  // namespace anvil
