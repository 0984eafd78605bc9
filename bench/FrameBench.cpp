// One engine frame of an empty scene against one frame of a scene with 400 idle pieces and 50 running
// routines.
#include <benchmark/benchmark.h>

#include "platform/CircleCollider.h"
#include "platform/Engine.h"
#include "platform/SpriteRenderer.h"

namespace anvil {
namespace {

// A board piece at rest: it has a frame call that does nothing, as most pieces do between drags.
class IdlePiece : public Component {
 public:
  int frames = 0;
  void OnUpdate() override { ++frames; }
};

// Keeps a routine ticking every frame, like the refill and spawn routines of the game.
class Ticker : public Component {
 public:
  Routine Tick() {
    for (;;) co_await NextFrame();
  }
  void OnStart() override { StartRoutine(Tick()); }
};

void BuildBoard(Scene& scene, int pieces, int routines) {
  GameObject& board = scene.CreateObject("Board");
  for (int i = 0; i < pieces; ++i) {
    GameObject& piece = board.CreateChild("Piece");
    piece.SetLocalPosition({static_cast<float>(i % 8), static_cast<float>(i / 8)});
    piece.AddComponent<SpriteRenderer>("weapon_1", 1);
    piece.AddComponent<CircleCollider>(0.5f);
    piece.AddComponent<IdlePiece>();
  }
  GameObject& clocks = scene.CreateObject("Clocks");
  for (int i = 0; i < routines; ++i) clocks.CreateChild("Clock").AddComponent<Ticker>();
}

void RunFrames(benchmark::State& state, int pieces, int routines) {
  Engine engine(1);
  engine.RegisterScene("Bench", [&](Scene& s) { BuildBoard(s, pieces, routines); });
  engine.LoadSceneNow("Bench");
  engine.Step(1.0f / 60.0f);
  for (auto _ : state) engine.Step(1.0f / 60.0f);
  state.counters["routines"] = static_cast<double>(engine.Routines().RunningCount());
}

void BM_FrameEmptyScene(benchmark::State& state) { RunFrames(state, 0, 0); }
void BM_FrameBoard400Pieces50Routines(benchmark::State& state) { RunFrames(state, 400, 50); }

BENCHMARK(BM_FrameEmptyScene);
BENCHMARK(BM_FrameBoard400Pieces50Routines);

}  // namespace
}  // namespace anvil
