// The cost of the periodic save inside a frame of the main scene: a frame that raises the save event and
// flushes the store, against a plain frame of the same scene.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/session/GameSession.h"
#include "board/GameManager.h"
#include "persistence/SaveLoadData.h"
#include "platform/DateTimeText.h"

namespace anvil {
namespace {

std::unique_ptr<GameSession> MakeSession(const std::string& name) {
  SessionOptions options;
  options.saveDir = std::filesystem::temp_directory_path() / ("anvil-bench-" + name);
  std::filesystem::remove_all(options.saveDir);
  options.tablesDir = ANVIL_SOURCE_DATA_DIR;
  options.seed = 1;
  options.now = ParseIso8601("2026-12-22T10:00:00");
  options.channel = "none";
  auto session = std::make_unique<GameSession>(options);
  session->Start();
  session->Frames(2);
  return session;
}

void BM_PlayFrame(benchmark::State& state) {
  auto session = MakeSession("frame");
  for (auto _ : state) session->Frames(1);
}

void BM_PlayFrameWithPeriodicSave(benchmark::State& state) {
  auto session = MakeSession("save");
  auto* gm = session->GetEngine().ActiveScene()->FindAnywhere("GameManager")->GetComponent<GameManager>();
  for (auto _ : state) {
    // A changed value, so that the save really rewrites the file, as it does after play.
    gm->AddCoin(1.0);
    SaveLoadData::CoroutineSaveEvent.Raise();
    session->Frames(1);
  }
}

BENCHMARK(BM_PlayFrame);
BENCHMARK(BM_PlayFrameWithPeriodicSave);

}  // namespace
}  // namespace anvil
