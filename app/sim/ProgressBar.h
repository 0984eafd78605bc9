#pragma once
#include <atomic>
#include <chrono>
#include <cstdio>

namespace anvil {

// The progress of the runs on standard error: a bar redrawn in place on a terminal, a line at every tenth
// otherwise. The counters may be moved from any thread; drawing is for one thread.
class ProgressBar {
 public:
  ProgressBar(long long sessions, int runs, std::FILE* out, bool terminal);

  // One session of one run was played.
  void SessionDone() { sessions_.fetch_add(1, std::memory_order_relaxed); }
  // One run ended.
  void RunDone() { runs_.fetch_add(1, std::memory_order_relaxed); }
  // Draws the state now; `last` ends the bar's line.
  void Draw(bool last = false);

 private:
  const long long totalSessions_;
  const int totalRuns_;
  std::FILE* out_;
  const bool terminal_;
  std::atomic<long long> sessions_{0};
  std::atomic<int> runs_{0};
  int tenthsShown_ = -1;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace anvil
