/*
 * Converts between command-line text and SimOptions, in both directions. ParseSimOptions walks the
 * arguments in name and value pairs, returns the first error it meets, and checks the rules that
 * span several options after the loop. WorkerArguments writes the options back as such pairs,
 * adding the seed one worker is to play. A new option that affects a run therefore has to be added
 * in both functions, or the workers would play with its default.
 */
#include "app/sim/SimOptions.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

#include "app/sim/Policy.h"
#include "platform/ParseNumber.h"

namespace anvil {
namespace {

std::string PolicyList() {
  std::string list;
  for (const std::string& name : PolicyNames()) list += (list.empty() ? "" : ", ") + name;
  return list;
}

// A whole number within [low, high], or an error naming the option and its range.
std::variant<long long, UsageError> Count(const std::string& option, const char* text, long long low, long long high,
                                          const std::string& what) {
  // Text that is no number and a number out of range end in the same message, so the caller needs
  // a single check.
  const auto value = ParseNumber<long long>(text);
  if (!value || *value < low || *value > high) {
    return UsageError{option + " takes a whole number of " + what + ", " + std::to_string(low) + " to " +
                      std::to_string(high) + ", not \"" + text + "\""};
  }
  return *value;
}

}  // namespace

const char* SimUsage() {
  return "usage: anvil-sim --days N --seed S --out DIR [--runs K] [--jobs J] [--policy idle|casual|greedy]\n"
         "                 [--sessions-per-day M] [--session-minutes T] [--adverts on|off] [--tables DIR]\n";
}

std::variant<SimOptions, UsageError> ParseSimOptions(int argc, const char* const* argv,
                                                     const std::filesystem::path& defaultTables) {
  SimOptions options;
  options.tablesDir = defaultTables;
  bool haveDays = false, haveSeed = false, haveOut = false;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    // Each option takes a value, so a name in last place is refused here, whether it is known or
    // not. This also keeps the read of the value below inside the array.
    if (i + 1 >= argc) return UsageError{"unknown or incomplete option \"" + arg + "\""};
    const char* v = argv[++i];
    // Stores the number in the field's own type and returns nothing, or returns the error and
    // leaves the field as it was. The upper limits passed below all fit an int, so the cast loses
    // nothing.
    auto count = [&](long long low, long long high, const std::string& what, auto& into) -> std::optional<UsageError> {
      auto parsed = Count(arg, v, low, high, what);
      if (auto* error = std::get_if<UsageError>(&parsed)) return *error;
      into = static_cast<std::remove_reference_t<decltype(into)>>(std::get<long long>(parsed));
      return std::nullopt;
    };
    std::optional<UsageError> error;
    if (arg == "--days") {
      error = count(1, SimOptions::MAX_DAYS, "days", options.days);
      haveDays = true;
    } else if (arg == "--seed" || arg == "--worker") {
      // Seeds use the full unsigned 64-bit range, which the signed numbers of Count cannot hold.
      const auto seed = ParseNumber<uint64_t>(v);
      if (!seed) return UsageError{arg + " takes a whole number, 0 to 2^64-1, not \"" + v + "\""};
      if (arg == "--seed") {
        options.seed = *seed;
        haveSeed = true;
      } else {
        options.workerSeed = *seed;
      }
    } else if (arg == "--runs") {
      error = count(1, SimOptions::MAX_RUNS, "runs", options.runs);
    } else if (arg == "--jobs") {
      error = count(1, SimOptions::MAX_JOBS, "jobs", options.jobs);
    } else if (arg == "--sessions-per-day") {
      error = count(1, SimOptions::MAX_SESSIONS_PER_DAY, "sessions", options.sessionsPerDay);
    } else if (arg == "--session-minutes") {
      error = count(1, SimOptions::MINUTES_PER_DAY, "minutes", options.sessionMinutes);
    } else if (arg == "--policy") {
      const auto& names = PolicyNames();
      if (std::find(names.begin(), names.end(), v) == names.end()) {
        return UsageError{std::string("unknown policy \"") + v + "\" (the policies are " + PolicyList() + ")"};
      }
      options.policy = v;
    } else if (arg == "--adverts") {
      const std::string mode = v;
      if (mode != "on" && mode != "off") return UsageError{"--adverts takes on or off, not \"" + mode + "\""};
      options.adverts = mode == "on";
    } else if (arg == "--tables") {
      options.tablesDir = v;
    } else if (arg == "--out") {
      options.outDir = v;
      haveOut = true;
    } else {
      return UsageError{"unknown or incomplete option \"" + arg + "\""};
    }
    if (error) return *error;
  }
  if (!haveDays) return UsageError{"--days is needed"};
  if (!haveSeed) return UsageError{"--seed is needed"};
  // An empty value after --out counts as a missing option.
  if (!haveOut || options.outDir.empty()) return UsageError{"--out is needed"};
  // Both numbers were limited above, so the product is at most 48 * 1440 = 69120 and fits an int.
  // 48 sessions of 30 minutes fill the day exactly and pass; 48 of 31 make 1488 minutes and are
  // refused.
  if (options.sessionsPerDay * options.sessionMinutes > SimOptions::MINUTES_PER_DAY) {
    return UsageError{std::to_string(options.sessionsPerDay) + " sessions of " + std::to_string(options.sessionMinutes) +
                      " minutes do not fit in a day"};
  }
  // The last seed played is seed + runs - 1, and comparing by subtraction avoids the overflow
  // being tested for. With 3 runs the largest first seed allowed is the maximum minus 2; with 1
  // run it is the maximum itself. Runs is at least 1 here, so the cast never sees a negative
  // number.
  if (options.seed > std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(options.runs - 1)) {
    return UsageError{"--seed plus --runs goes past the largest seed, 2^64-1"};
  }
  return options;
}

// --seed stays the first seed of the whole set, and --worker names the one to play, so a worker
// parsing these passes the same range checks. --jobs is left out, since a worker plays a single
// seed. The tables folder is given outright, so a worker does not depend on its own default.
std::vector<std::string> WorkerArguments(const SimOptions& options, uint64_t seed) {
  return {"--days",          std::to_string(options.days),
          "--seed",          std::to_string(options.seed),
          "--runs",          std::to_string(options.runs),
          "--policy",        options.policy,
          "--sessions-per-day", std::to_string(options.sessionsPerDay),
          "--session-minutes", std::to_string(options.sessionMinutes),
          "--adverts",       options.adverts ? "on" : "off",
          "--tables",        options.tablesDir.string(),
          "--out",           options.outDir.string(),
          "--worker",        std::to_string(seed)};
}

}  // namespace anvil
