#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace anvil::server {

// `anvil-server identity ...`: the sign-in service on its own port, until SIGTERM or SIGINT. `args` are the
// words after "identity"; `realSeconds` the real clock. Exit status 0 after a clean stop, 1 when it cannot
// start (the reason on `err`), 2 for a command line that does not read.
int RunIdentity(const std::vector<std::string>& args, const std::function<std::int64_t()>& realSeconds,
                std::ostream& out, std::ostream& err);

}  // namespace anvil::server
