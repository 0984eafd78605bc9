// A purchase from the press of the buy button to the grant saved on disk (the press, the frame in which
// the channel's answer lands, the grant's save of every tag and the store flush), against one store flush
// of the same save. The ratio is what a purchase costs beyond the one rewrite of the save it needs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/session/GameSession.h"
#include "bench/BenchSession.h"
#include "board/GameManager.h"
#include "platform/DateTimeText.h"
#include "platform/SaveFileStore.h"
#include "shop/PayCallback.h"
#include "shop/ShopManager.h"

namespace anvil {
namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_PurchaseToDiskAgainstOneFlush(benchmark::State& state) {
  auto session = bench::MakeSession("purchase", "approve");
  Engine& engine = session->GetEngine();
  auto* shop = engine.ActiveScene()->FindAnywhere("ShopManager")->GetComponent<ShopManager>();
  auto* gm = engine.ActiveScene()->FindAnywhere("GameManager")->GetComponent<GameManager>();
  auto* store = engine.Service<SaveFileStore>();
  // A save as big as a first session's.
  shop->ClickBuyBtn(1);
  session->Frames(30);
  double purchase = 0.0, flush = 0.0;
  long long rounds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    shop->ClickBuyBtn(1);
    session->Frames(1);  // the answer lands, the grant is saved, the store is flushed
    purchase += Seconds(start);
    if (!store->Exists("Save.txt?tag=Dia") || PayCallback::GetInstanceCallBack()->PaymentPending()) {
      state.SkipWithError("the purchase did not land in its frame");
      break;
    }
    // The baseline: one changed tag of the same save, flushed.
    gm->AddDiamond(1.0);
    gm->SaveDiamond();
    const auto flushStart = std::chrono::steady_clock::now();
    if (!store->Flush().ok()) {
      state.SkipWithError("the flush failed");
      break;
    }
    flush += Seconds(flushStart);
    ++rounds;
    state.SetIterationTime(Seconds(start));
  }
  if (rounds > 0) {
    state.counters["purchase_ms"] = purchase / static_cast<double>(rounds) * 1e3;
    state.counters["flush_ms"] = flush / static_cast<double>(rounds) * 1e3;
    state.counters["ratio"] = flush > 0.0 ? purchase / flush : 0.0;
  }
}

BENCHMARK(BM_PurchaseToDiskAgainstOneFlush)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
}  // namespace anvil
