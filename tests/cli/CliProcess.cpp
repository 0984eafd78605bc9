/*
 * Starts a program with pipes on its standard input and output, and turns the byte streams into
 * whole lines and JSON answers. The constructor sets up the pipes and the child, `Send` writes a
 * line and takes the next line back, and `Wait` or `Kill` collects the exit status. Closing the
 * input is the normal way to let the child finish, so it comes before waiting. Bytes read beyond
 * one line stay in `buffered_` for the next read.
 */
#include "tests/cli/CliProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <utility>

extern char** environ;

namespace anvil {
namespace {

// The text comes from `errno`, so this has to be called before another library call can change it.
std::runtime_error SystemError(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

// Uses the shell's convention for signals: a child ended by SIGKILL (9) gives 128 + 9 = 137.
int ExitStatus(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

}  // namespace

CliProcess::CliProcess(const std::vector<std::string>& args, std::filesystem::path errorFile)
    : CliProcess(ANVIL_CLI_PATH, args, std::move(errorFile)) {}

CliProcess::CliProcess(std::string program, const std::vector<std::string>& args, std::filesystem::path errorFile)
    : errorFile_(std::move(errorFile)) {
  // A driver that died must show up as a failed write, not as a signal that ends the test program.
  ::signal(SIGPIPE, SIG_IGN);

  int toChild[2];
  int fromChild[2];
  // Close-on-exec keeps the original pipe ends out of the child, which gets only the `dup2`
  // copies. Otherwise the child would hold the write end of its own input and never see it end.
  if (::pipe2(toChild, O_CLOEXEC) != 0) throw SystemError("pipe");
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    ::close(toChild[0]);
    ::close(toChild[1]);
    throw SystemError("pipe");
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

  std::vector<std::string> argvStore;
  argvStore.reserve(args.size() + 1);
  argvStore.emplace_back(program);
  argvStore.insert(argvStore.end(), args.begin(), args.end());
  // These pointers refer to the strings in `argvStore`, so they are taken once that vector is
  // complete, and it must outlive the spawn call. The list has to end with a null pointer.
  std::vector<char*> argv;
  for (auto& a : argvStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  // The child has its own copies now. If the parent kept the write end of the output pipe,
  // `ReadLine` would never see the end of the output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(toChild[0]);
  ::close(fromChild[1]);
  // The destructor does not run for an object whose constructor throws, so the remaining pipe ends
  // are closed by hand.
  if (rc != 0) {
    ::close(toChild[1]);
    ::close(fromChild[0]);
    pid_ = -1;
    // `posix_spawn` returns its error number, and `SystemError` reads `errno`.
    errno = rc;
    throw SystemError("cannot start " + program);
  }
  input_ = toChild[1];
  output_ = fromChild[0];
}

CliProcess::~CliProcess() {
  CloseInput();
  (void)Wait();
  if (output_ >= 0) ::close(output_);
}

void CliProcess::Write(std::string_view bytes) {
  if (input_ < 0) throw std::runtime_error("the driver's input is already closed");
  // A pipe may take only part of the bytes; the loop drops what was written and goes on with the
  // rest.
  while (!bytes.empty()) {
    const ssize_t n = ::write(input_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw SystemError("writing to the driver");
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// The deadline covers the whole line, not each chunk. If one read brings "a\nb\n", this call
// returns "a" and the next returns "b" without touching the pipe. Text left without a newline when
// the output ends is returned once as a last line, and the call after that gives nullopt.
std::optional<std::string> CliProcess::ReadLine() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(REPLY_TIMEOUT_MS);
  for (;;) {
    if (const size_t newline = buffered_.find('\n'); newline != std::string::npos) {
      std::string line = buffered_.substr(0, newline);
      buffered_.erase(0, newline + 1);
      return line;
    }
    if (outputEnded_) {
      if (buffered_.empty()) return std::nullopt;
      return std::exchange(buffered_, std::string());
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw std::runtime_error("the driver gave no answer within the time-out");
    pollfd fd{output_, POLLIN, 0};
    const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw SystemError("waiting for the driver");
    }
    if (ready == 0) continue;  // the deadline check above reports it
    char chunk[4096];
    const ssize_t n = ::read(output_, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw SystemError("reading from the driver");
    }
    if (n == 0) {
      outputEnded_ = true;
    } else {
      buffered_.append(chunk, static_cast<size_t>(n));
    }
  }
}

// Answers are paired with commands by order alone, so earlier answers must have been read before
// this is called.
nlohmann::json CliProcess::Send(std::string_view line) {
  std::string text(line);
  text += '\n';
  Write(text);
  auto answer = ReadLine();
  if (!answer) throw std::runtime_error("the driver ended without answering \"" + std::string(line.substr(0, 80)) + "\"");
  auto parsed = nlohmann::json::parse(*answer, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    throw std::runtime_error("the answer is not a JSON object: " + answer->substr(0, 200));
  }
  return parsed;
}

void CliProcess::CloseInput() {
  if (input_ >= 0) {
    ::close(input_);
    input_ = -1;
  }
}

// A child can be reaped only once, so the status is kept and later calls return it. Until the
// deadline the child is polled every 5 ms; after it, SIGKILL makes the blocking wait end.
int CliProcess::Wait() {
  if (status_) return *status_;
  if (pid_ < 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(REPLY_TIMEOUT_MS);
  int raw = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) break;
    if (done < 0 && errno != EINTR) throw SystemError("waiting for the driver to end");
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  status_ = ExitStatus(raw);
  return *status_;
}

// If the child has already been reaped, its earlier status is returned. The output pipe stays
// open, so lines written before the kill can still be read.
int CliProcess::Kill() {
  if (status_ || pid_ < 0) return Wait();
  ::kill(pid_, SIGKILL);
  int raw = 0;
  while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
  }
  status_ = ExitStatus(raw);
  CloseInput();
  return *status_;
}

std::string CliProcess::ErrorOutput() const {
  std::ifstream in(errorFile_, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> StandardCliArgs(const std::filesystem::path& dataDir, std::vector<std::string> extra) {
  std::vector<std::string> args = {"--seed",   "20240301",       "--now",    "2024-03-01T12:00:00Z",
                                   "--data",   dataDir.string(), "--tables", ANVIL_SOURCE_DATA_DIR};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

}  // namespace anvil
