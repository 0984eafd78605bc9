#pragma once
#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "server/Storage.h"

namespace anvil::server {

// The operator's command line, `anvil-server admin --db FILE [--create] [--now T] COMMAND...` (`args` are
// the words after "admin"): coupons, postbox items, news threads, the service-info record, rankings and
// seasons, players and tokens, cloud record versions. An SQLite database must exist unless --create is
// given. Each command writes one JSON line to `out` and returns the exit status: 0 done, 1 refused or
// failed (the line says why), 2 a command line that does not read (with the usage on `err`). `help`
// writes the usage to `out` and returns 0. `realNow` is the clock when --now is not given.
int RunAdmin(const std::vector<std::string>& args, std::int64_t realNow, std::ostream& out, std::ostream& err);
// The same, reading the password of `operator add` from the first line of `in`.
int RunAdmin(const std::vector<std::string>& args, std::int64_t realNow, std::istream& in, std::ostream& out,
             std::ostream& err);

// The usage lines of the admin commands.
std::string AdminUsage();

}  // namespace anvil::server
