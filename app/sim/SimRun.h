#pragma once
#include <filesystem>

#include "app/sim/SimOptions.h"

namespace anvil {

// The whole command: checks the output folder and the tables, plays every seed in worker processes
// started from the program at `self`, then draws the charts and writes the summary, last, so that a
// folder with a summary is complete. Progress goes to standard error (`terminal`: redrawn in place).
// Returns the exit status: 0, or 1 after a message on standard error.
int RunSimulation(const SimOptions& options, const std::filesystem::path& self, bool terminal);

}  // namespace anvil
