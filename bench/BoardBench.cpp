// The board with all four tabs full (96 pieces each over three pockets) against the same board empty:
// one automatic combine, one arrangement, and one frame of the main scene.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/session/GameSession.h"
#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "board/MouseEventEquip.h"
#include "board/ObjectPool.h"
#include "platform/DateTimeText.h"

namespace anvil {
namespace {

struct Board {
  std::unique_ptr<GameSession> session;
  GameManager* gm = nullptr;
};

Board MakeBoard(bool full) {
  SessionOptions options;
  options.saveDir = std::filesystem::temp_directory_path() / (full ? "anvil-bench-board-full" : "anvil-bench-board-empty");
  std::filesystem::remove_all(options.saveDir);
  options.tablesDir = ANVIL_SOURCE_DATA_DIR;
  options.now = ParseIso8601("2026-12-22T10:00:00");
  options.channel = "none";
  Board board;
  board.session = std::make_unique<GameSession>(options);
  board.session->Start();
  board.session->Frames(2);
  Engine& engine = board.session->GetEngine();
  board.gm = engine.ActiveScene()->FindAnywhere("GameManager")->GetComponent<GameManager>();
  GameManager& gm = *board.gm;
  for (GameObject* pocket : gm._pocketCol) pocket->SetActive(true);
  for (int k = 0; k < 4; ++k) {
    GameObject* folder = gm._tapForder[static_cast<size_t>(k)];
    // Start from an empty tab, then fill it.
    std::vector<GameObject*> existing;
    for (size_t i = 0; i < folder->ChildCount(); ++i) existing.push_back(&folder->Child(i));
    for (GameObject* o : existing) {
      if (o->GetComponent<MouseEventEquip>()) EquipObjectPool::current->PoolObject(*o);
    }
    gm.SetPieceCount(k, 0);
    if (!full) continue;
    const char* names[] = {"EquipWeapon0", "EquipWeapon1", "EquipWeapon2", "EquipPet"};
    auto* equip = engine.ActiveScene()->FindAnywhere(names[k])->GetComponent<EquipWeapon>();
    for (int i = 0; i < 96; ++i) {
      // Distinct tiers within each pocket, so that a combine finds pairs only across pockets.
      const int tier = 1 + (i * 7) % 40;
      GameObject* piece = EquipObjectPool::current->GetObject(*equip->TierPrefab(tier));
      equip->PlacePiece(*piece, 0.0f, 0.0f, 1 + i / 32);
    }
    gm.SetPieceCount(k, 96);
    gm.FirstArray(k);
  }
  board.session->Frames(2);
  return board;
}

void BM_Combine(benchmark::State& state) {
  Board board = MakeBoard(state.range(0) != 0);
  for (auto _ : state) {
    board.gm->Combine(0);
    state.PauseTiming();
    // Release the reservation so that every call does the same work.
    for (auto* piece : board.gm->CombineList) {
      piece->_autoMoving = false;
      piece->StopAllRoutines();
    }
    board.gm->StopAllRoutines();
    state.ResumeTiming();
  }
}

void BM_FirstArray(benchmark::State& state) {
  Board board = MakeBoard(state.range(0) != 0);
  for (auto _ : state) board.gm->FirstArray(0);
}

void BM_PlayFrameBoard(benchmark::State& state) {
  Board board = MakeBoard(state.range(0) != 0);
  for (auto _ : state) board.session->Frames(1);
}

// Fixed iterations: the untimed reset between calls costs far more than a combine of an empty board.
BENCHMARK(BM_Combine)->Arg(0)->Arg(1)->ArgNames({"full"})->Iterations(20000);
BENCHMARK(BM_FirstArray)->Arg(0)->Arg(1)->ArgNames({"full"});
BENCHMARK(BM_PlayFrameBoard)->Arg(0)->Arg(1)->ArgNames({"full"});

}  // namespace
}  // namespace anvil
