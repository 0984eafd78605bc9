#pragma once
// A real game session over a scratch save folder, for the targets that feed bytes to the running game.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

#include "app/session/GameSession.h"
#include "fuzz/FuzzSupport.h"
#include "platform/DateTimeText.h"
#include "platform/Engine.h"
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

// Removes what a game left in `dir` of its save and backup (kept-aside copies too).
inline void ClearGameFiles(const std::filesystem::path& dir) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("Save.txt") || name.starts_with("ExtraSave01.txt")) std::filesystem::remove(entry.path(), ignored);
  }
}

// Puts an empty scene in place of the game's, so that an input gives back what its scene took: the fuzzer
// then sees no memory growing from one input to the next, and looks for leaks only where there are some.
inline void UnloadScene(GameSession& game) {
  static constexpr const char* kEmpty = "FuzzEmpty";
  Engine& engine = game.GetEngine();
  engine.RegisterScene(kEmpty, [](Scene&) {});
  engine.LoadSceneNow(kEmpty);
}

// One game session kept for the whole run over one scratch save folder, because building a session (the
// tables read and checked, the services made) costs far more than an input. Before each input the folder
// loses the game's files, a fresh save store takes it over (a cloud load seals the old one), the clock and
// the random numbers go back to where the first input began, and the main scene starts again on what the
// folder then holds: every input plays as in a new session, whatever ran before it.
class KeptGame {
 public:
  static KeptGame& Get() {
    static KeptGame kept;
    return kept;
  }
  const std::filesystem::path& Dir() const { return dir_; }
  GameSession& Session() { return *game_; }

  // Removes the save, the backup and what was kept aside of them.
  void Clear() { ClearGameFiles(dir_); }
  // Starts the main scene again on what the folder holds (a fresh store reads it: the old one may be
  // sealed by a cloud load) and plays its first frame.
  void Start() {
    game_->StartOver();
    game_->Frames(1);
  }
  // Plays `frames` frames, then a trip to the background and back, which writes the whole state and
  // flushes it.
  void PlayAndSave(int frames) {
    game_->Frames(frames);
    game_->GetEngine().SetPaused(true);
    game_->GetEngine().SetPaused(false);
    game_->Frames(1);
  }
  // The input is done: its scene goes.
  void Finish() { UnloadScene(*game_); }

 private:
  KeptGame() : dir_(Scratch() / "kept") {
    std::filesystem::create_directories(dir_);
    game_ = std::make_unique<GameSession>(GameOptions(dir_));
  }
  std::filesystem::path dir_;
  std::unique_ptr<GameSession> game_;
};

// What the game left on disk reads back as intact.
inline void RequireIntactSave(const std::filesystem::path& dir) {
  SaveFileStore store(dir);
  const LoadResult after = store.Load("Save.txt");
  Require(after.status != LoadStatus::Damaged, "the game never writes a damaged save");
}

}  // namespace anvil::fuzz
