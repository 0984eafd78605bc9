/*
 * Plays a range of seeds by giving each to a child process and following it through a pipe and a
 * log file. RunSeeds starts the threads, which draw seed indexes from a shared counter and call
 * PlayOne for each, while the calling thread redraws the progress until they have finished. An
 * empty string from PlayOne means success; other text becomes a RunFailure and keeps further seeds
 * from starting.
 */
#include "app/sim/Runner.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/sim/ChildProcess.h"
#include "app/sim/OutputFolder.h"

namespace anvil {
namespace {

// The last line a run wrote on its standard error, or what its exit status says.
std::string LastWords(const std::filesystem::path& log, int status) {
  std::ifstream in(log);
  std::string line, last;
  while (std::getline(in, line)) {
    if (!line.empty()) last = line;
  }
  return last.empty() ? DescribeStatus(status) : last;
}

// Starts one worker and follows it to its end; empty when it ended well, else what went wrong.
std::string PlayOne(const SimOptions& options, const std::filesystem::path& self, uint64_t seed,
                    ProgressBar& progress) {
  const OutputFolder out(options.outDir);
  int pipe[2];
  // Close-on-exec keeps children started by other threads from inheriting this pipe's write end,
  // which would delay the end of file awaited below.
  if (::pipe2(pipe, O_CLOEXEC) != 0) return std::string("cannot make a pipe: ") + std::strerror(errno);
  const int log = ::open(out.Log(seed).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (log < 0) {
    ::close(pipe[0]);
    ::close(pipe[1]);
    return "cannot write " + out.Log(seed).string() + ": " + std::strerror(errno);
  }
  std::string error;
  const pid_t pid = StartChild({self, WorkerArguments(options, seed), {}, pipe[1], log, false}, error);
  ::close(pipe[1]);
  ::close(log);
  if (pid < 0) {
    ::close(pipe[0]);
    return error;
  }
  // Every line the worker writes is one session played.
  char buffer[256];
  // The read returns 0 once no write end is left open, so the parent's own copy had to be closed
  // first. Draining to the end before waiting also keeps the worker from blocking on a full pipe.
  for (;;) {
    const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] == '\n') progress.SessionDone();
    }
  }
  ::close(pipe[0]);
  const int status = WaitChild(pid);
  progress.RunDone();
  return EndedWell(status) ? std::string() : LastWords(out.Log(seed), status);
}

}  // namespace

std::vector<RunFailure> RunSeeds(const SimOptions& options, const std::filesystem::path& self, int jobs,
                                 ProgressBar& progress) {
  std::atomic<int> next{0};
  std::atomic<bool> stop{false};
  std::atomic<int> running{0};
  std::mutex failuresLock;
  std::vector<RunFailure> failures;
  // More threads than runs would have nothing to do: 8 jobs for 3 runs give 3 threads. The clamp
  // needs at least one run.
  const int threads = std::clamp(jobs, 1, options.runs);
  running = threads;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      // The shared increment gives each index to one thread. The stop flag is read between runs,
      // so runs under way still finish and may add failures of their own.
      for (int index = next++; index < options.runs && !stop; index = next++) {
        const uint64_t seed = options.seed + static_cast<uint64_t>(index);
        std::string error = PlayOne(options, self, seed, progress);
        if (error.empty()) continue;
        stop = true;
        std::lock_guard<std::mutex> hold(failuresLock);
        failures.push_back({seed, std::move(error)});
      }
      --running;
    });
  }
  while (running > 0) {
    progress.Draw();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  for (std::thread& w : workers) w.join();
  progress.Draw(true);
  std::sort(failures.begin(), failures.end(), [](const RunFailure& a, const RunFailure& b) { return a.seed < b.seed; });
  return failures;
}

}  // namespace anvil
