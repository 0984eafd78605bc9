#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace anvil {

// What `anvil-sim` was asked to do.
struct SimOptions {
  int days = 0;
  uint64_t seed = 0;
  int runs = 1;
  int jobs = 0;  // 0: one per core
  std::string policy = "casual";
  int sessionsPerDay = 5;
  int sessionMinutes = 15;
  bool adverts = false;
  std::filesystem::path tablesDir;
  std::filesystem::path outDir;
  // Set in the worker processes the runner starts: play this one seed and report progress on stdout.
  std::optional<uint64_t> workerSeed;

  // The limits of the options.
  static constexpr int MAX_DAYS = 365;
  static constexpr int MAX_RUNS = 10000;
  static constexpr int MAX_JOBS = 256;
  static constexpr int MAX_SESSIONS_PER_DAY = 48;
  static constexpr int MINUTES_PER_DAY = 24 * 60;
};

// A command line that cannot be run: what was wrong with it, for a person.
struct UsageError {
  std::string message;
};

// Reads the command line (`args` without the program name). The tables default to `defaultTables`.
std::variant<SimOptions, UsageError> ParseSimOptions(int argc, const char* const* argv,
                                                     const std::filesystem::path& defaultTables);
// The options as a worker process is given them, for seed `seed`.
std::vector<std::string> WorkerArguments(const SimOptions& options, uint64_t seed);
// The usage lines.
const char* SimUsage();

}  // namespace anvil
