#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "app/session/GameSession.h"
#include "platform/DateTimeText.h"

namespace anvil::bench {

// The main scene over a fresh save folder named after the benchmark, with a fixed seed and clock, its
// first frames run; the channel answers as `channel` says.
inline std::unique_ptr<GameSession> MakeSession(const std::string& name, const std::string& channel = "none") {
  SessionOptions options;
  options.saveDir = std::filesystem::temp_directory_path() / ("anvil-bench-" + name);
  std::filesystem::remove_all(options.saveDir);
  options.tablesDir = ANVIL_SOURCE_DATA_DIR;
  options.seed = 1;
  options.now = ParseIso8601("2026-12-22T10:00:00");
  options.channel = channel;
  auto session = std::make_unique<GameSession>(options);
  session->Start();
  session->Frames(2);
  return session;
}

}  // namespace anvil::bench
