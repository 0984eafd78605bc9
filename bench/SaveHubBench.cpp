// The cost of the periodic save inside a frame of the main scene: a frame that raises the save event and
// flushes the store, against a plain frame of the same scene.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/session/GameSession.h"
#include "bench/BenchSession.h"
#include "board/GameManager.h"
#include "persistence/SaveLoadData.h"
#include "platform/DateTimeText.h"

namespace anvil {
namespace {

void BM_PlayFrame(benchmark::State& state) {
  auto session = bench::MakeSession("frame");
  for (auto _ : state) session->Frames(1);
}

void BM_PlayFrameWithPeriodicSave(benchmark::State& state) {
  auto session = bench::MakeSession("save");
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
