// The save-file store against the plainest way to put the same bytes on disk: one write and one fsync for
// saving, one read for loading. Each store benchmark reports "x_baseline", its time per operation divided by
// that of its baseline measured earlier in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/SaveFileStore.h"

namespace {

namespace fs = std::filesystem;
using anvil::SaveData;
using anvil::SaveFileStore;

constexpr int kTags = 2000;

// A folder of its own under the system temp folder, removed at exit.
const fs::path& BenchFolder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "anvil-save-bench-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    fs::path path = made ? fs::path(made) : fs::temp_directory_path() / "anvil-save-bench";
    fs::create_directories(path);
    std::atexit([] { fs::remove_all(BenchFolder()); });
    return path;
  }();
  return folder;
}

// A save of 2,000 tags shaped like the game's: board tiers, upgrade levels, timers, currencies and texts.
SaveData SampleSave() {
  SaveData data;
  for (int i = 0; data.Size() < kTags; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 6) {
      case 0: data.Set(std::to_string(i % 4) + "FLv" + n, 1 + i % 37); break;
      case 1: data.Set("WUp" + n, i * 3); break;
      case 2: data.Set("Ad" + n + "RT", 0.25f * static_cast<float>(i)); break;
      case 3: data.Set("CMS" + n, 12.5e30 * i); break;
      case 4: data.Set("Vs" + n, i % 2 == 0); break;
      default: data.Set("Txt" + n, "12/22/2026 6:35:48 PM #" + n); break;
    }
  }
  return data;
}

std::map<std::string, double>& Baselines() {
  static std::map<std::string, double> times;
  return times;
}

// Runs `op` in the benchmark loop and returns the mean seconds per call.
template <class Op>
double Measure(benchmark::State& state, Op&& op) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) op();
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  return state.iterations() > 0 ? spent.count() / static_cast<double>(state.iterations()) : 0.0;
}

void ReportAgainst(benchmark::State& state, const std::string& baseline, double seconds) {
  auto it = Baselines().find(baseline);
  if (it != Baselines().end() && it->second > 0) state.counters["x_baseline"] = seconds / it->second;
}

void BM_Baseline_OneWriteOneFsync(benchmark::State& state) {
  const std::string bytes = anvil::EncodeSaveFile(SampleSave());
  const fs::path file = BenchFolder() / "baseline.txt";
  const double seconds = Measure(state, [&] {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    ::fsync(fd);
    ::close(fd);
  });
  Baselines()["save"] = seconds;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Baseline_OneWriteOneFsync)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Store_Save2000Tags(benchmark::State& state) {
  SaveFileStore store(BenchFolder());
  const SaveData sample = SampleSave();
  for (const auto& [tag, value] : sample.Entries()) (void)store.Write("Save.txt?tag=" + tag, value);
  (void)store.Flush();
  double coin = 0;
  // Each save changes a value and rewrites the whole file by atomic replace, as the end of a frame does.
  const double seconds = Measure(state, [&] {
    (void)store.Write("Save.txt?tag=Coin", coin += 1);
    if (!store.Flush()) state.SkipWithError("flush failed");
  });
  ReportAgainst(state, "save", seconds);
}
BENCHMARK(BM_Store_Save2000Tags)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Baseline_ReadFile(benchmark::State& state) {
  const fs::path file = BenchFolder() / "baseline.txt";
  (void)anvil::AtomicWriter().Replace(file, anvil::EncodeSaveFile(SampleSave()));
  const double seconds = Measure(state, [&] { benchmark::DoNotOptimize(anvil::ReadWholeFile(file)); });
  Baselines()["load"] = seconds;
}
BENCHMARK(BM_Baseline_ReadFile)->Unit(benchmark::kMicrosecond);

void BM_Store_Load2000Tags(benchmark::State& state) {
  {
    SaveFileStore writer(BenchFolder());
    const SaveData sample = SampleSave();
    for (const auto& [tag, value] : sample.Entries()) (void)writer.Write("Load.txt?tag=" + tag, value);
    (void)writer.Flush();
  }
  SaveFileStore store(BenchFolder());
  // Read, checksum, parse of every line, and the store's own copy.
  const double seconds = Measure(state, [&] {
    anvil::LoadResult loaded = store.Load("Load.txt");
    if (loaded.data.Size() != kTags) state.SkipWithError("wrong tag count");
    benchmark::DoNotOptimize(loaded);
  });
  ReportAgainst(state, "load", seconds);
}
BENCHMARK(BM_Store_Load2000Tags)->Unit(benchmark::kMicrosecond);

void BM_Decode2000Tags(benchmark::State& state) {
  const std::string bytes = anvil::EncodeSaveFile(SampleSave());
  for (auto _ : state) benchmark::DoNotOptimize(anvil::DecodeSaveFile(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Decode2000Tags)->Unit(benchmark::kMicrosecond);

void BM_Encode2000Tags(benchmark::State& state) {
  const SaveData data = SampleSave();
  for (auto _ : state) benchmark::DoNotOptimize(anvil::EncodeSaveFile(data));
}
BENCHMARK(BM_Encode2000Tags)->Unit(benchmark::kMicrosecond);

}  // namespace
