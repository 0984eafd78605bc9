#pragma once
#include <cstdint>

#include "app/sim/SimOptions.h"

namespace anvil {

// Plays the campaign of one seed in this process, as a worker of the runner: a fresh save folder, the
// rows written to the run's CSV (renamed from its partial name once complete), one line "session" on
// standard output at the end of every session. Returns the exit status: 0, or 1 with the message on
// standard error and no CSV left behind.
int RunWorker(const SimOptions& options, uint64_t seed);

}  // namespace anvil
