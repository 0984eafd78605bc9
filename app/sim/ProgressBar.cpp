/*
 * Turns counters that several threads may move into one printed line: a bar, a percentage, the
 * runs ended and the seconds since construction. Draw reads each counter once without a lock, so
 * the session and run figures may be a moment apart.
 */
#include "app/sim/ProgressBar.h"

#include <algorithm>
#include <string>

namespace anvil {
namespace {

constexpr int kBarWidth = 30;

}  // namespace

ProgressBar::ProgressBar(long long sessions, int runs, std::FILE* out, bool terminal)
    : totalSessions_(std::max(1LL, sessions)),
      totalRuns_(runs),
      out_(out),
      terminal_(terminal),
      started_(std::chrono::steady_clock::now()) {}

void ProgressBar::Draw(bool last) {
  // Clamped because a count above the total would make the number of dots negative, a huge size
  // after the cast. With 47 of 200 sessions the share is 0.235: tenth 2, 7 hashes, 23 dots.
  const long long done = std::min(sessions_.load(std::memory_order_relaxed), totalSessions_);
  const double share = static_cast<double>(done) / static_cast<double>(totalSessions_);
  const int tenths = static_cast<int>(share * 10.0);
  if (!terminal_ && !last && tenths == tenthsShown_) return;
  tenthsShown_ = tenths;
  const int filled = static_cast<int>(share * kBarWidth);
  const std::string bar = std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(kBarWidth - filled), '.');
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  std::fprintf(out_, "%sanvil-sim [%s] %3d%%  %d/%d runs  %.1f s%s", terminal_ ? "\r" : "", bar.c_str(),
               static_cast<int>(share * 100.0), runs_.load(std::memory_order_relaxed), totalRuns_, seconds,
               terminal_ && !last ? "" : "\n");
  std::fflush(out_);
}

}  // namespace anvil
