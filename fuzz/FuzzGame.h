#pragma once
// A real game session over a scratch save folder, for the targets that feed bytes to the running game.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

#include "app/session/GameSession.h"
#include "fuzz/FuzzSupport.h"
#include "platform/DateTimeText.h"
#include "platform/SaveFileStore.h"

namespace anvil::fuzz {

// The options of every fuzzed session: the source tree's tables, a fixed seed and clock, no channel,
// no network, a save folder of its own under the scratch folder.
inline SessionOptions GameOptions(const std::filesystem::path& saveDir) {
  SessionOptions options;
  options.saveDir = saveDir;
  options.tablesDir = ANVIL_SOURCE_DATA_DIR;
  options.seed = 7;
  options.now = ParseIso8601("2026-03-14T09:00:00");
  options.channel = "none";
  options.network = "off";
  options.fixedClock = true;
  return options;
}

// An empty save folder for the next input.
inline std::filesystem::path FreshSaveDir() {
  const std::filesystem::path dir = Scratch() / "save";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Writes raw bytes to a file.
inline void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Plays `frames` frames of a session on `dir`, then the quit moment (saves and the backup written).
inline void PlayAndQuit(const std::filesystem::path& dir, int frames) {
  GameSession game(GameOptions(dir));
  game.Start();
  game.Frames(frames);
  game.GetEngine().SetPaused(true);
  game.GetEngine().SetPaused(false);
  game.Frames(1);
  game.GetEngine().Quit();
}

// What the game left on disk reads back as intact.
inline void RequireIntactSave(const std::filesystem::path& dir) {
  SaveFileStore store(dir);
  const LoadResult after = store.Load("Save.txt");
  Require(after.status != LoadStatus::Damaged, "the game never writes a damaged save");
}

}  // namespace anvil::fuzz
