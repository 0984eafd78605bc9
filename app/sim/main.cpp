// anvil-sim: balance runs for designers. Plays the real game headless with a bot over days of sessions,
// many seeds at once, and writes the rows of every run, a summary and charts.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iostream>

#include "app/sim/SimOptions.h"
#include "app/sim/SimRun.h"
#include "app/sim/Worker.h"
#include "platform/Log.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::cout << anvil::SimUsage();
      return 0;
    }
  }
  auto parsed = anvil::ParseSimOptions(argc - 1, argv + 1, ANVIL_INSTALLED_DATA_DIR);
  if (auto* error = std::get_if<anvil::UsageError>(&parsed)) {
    std::cerr << "anvil-sim: " << error->message << "\n" << anvil::SimUsage();
    return 2;
  }
  const anvil::SimOptions& options = std::get<anvil::SimOptions>(parsed);
  anvil::Log::SetThreshold(anvil::LogLevel::Warning);
  if (options.workerSeed) return anvil::RunWorker(options, *options.workerSeed);
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    std::cerr << "anvil-sim: cannot find its own program to start the runs: " << ec.message() << "\n";
    return 1;
  }
  return anvil::RunSimulation(options, self, isatty(STDERR_FILENO) != 0);
}
