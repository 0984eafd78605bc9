#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace anvil {

// Where `anvil-sim` writes: one CSV, one log and one save folder per run, the charts with their data and
// script, and the summary, which is written last and so marks the folder as complete.
class OutputFolder {
 public:
  explicit OutputFolder(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path Runs() const { return root_ / "runs"; }
  std::filesystem::path Saves() const { return root_ / "saves"; }
  std::filesystem::path Charts() const { return root_ / "charts"; }
  std::filesystem::path Summary() const { return root_ / "summary.json"; }
  // The rows of the run with `seed`; while it is being written, under the name with ".partial" added.
  std::filesystem::path Csv(uint64_t seed) const { return Runs() / ("seed-" + std::to_string(seed) + ".csv"); }
  std::filesystem::path PartialCsv(uint64_t seed) const { return Csv(seed).string() + ".partial"; }
  // What the game of that run wrote on its standard error (warnings).
  std::filesystem::path Log(uint64_t seed) const { return Runs() / ("seed-" + std::to_string(seed) + ".log"); }
  // The save folder of that run's player.
  std::filesystem::path Save(uint64_t seed) const { return Saves() / ("seed-" + std::to_string(seed)); }

 private:
  std::filesystem::path root_;
};

}  // namespace anvil
