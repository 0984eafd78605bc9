/*
 * Starts programs as child processes with posix_spawn, waits for them under a deadline and turns
 * their raw wait status into one number. ServerProcess keeps a long-running child: its constructor
 * reads the first output line, and Stop, Wait and the destructor share status_, which is set once
 * the child is reaped so that its pid is neither waited for nor signalled again. RunProgram is the
 * one-shot counterpart and collects output through files instead of a pipe. The other functions
 * write the settings file a server is given and open TCP sockets to it.
 */
#include "tests/ServerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "BuildSettings.h"
#include "tests/DevelopmentIdentity.h"

extern char** environ;

namespace anvil::test {
namespace {

// Follows the shell's convention: exit(3) gives 3, an end by SIGTERM (15) gives 143, and the
// SIGKILL (9) sent after a time-out gives 137.
int ExitStatus(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

}  // namespace

ServerProcess::ServerProcess(std::string program, std::vector<std::string> args, std::filesystem::path errorFile)
    : errorFile_(std::move(errorFile)) {
  int fromChild[2];
  // Both ends are close-on-exec, so the child keeps only the copy that dup2 makes as its standard
  // output.
  if (::pipe2(fromChild, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // argv needs writable, null-terminated strings. The vector is filled completely before a pointer
  // into it is taken, since growing it later could move them.
  std::vector<std::string> store;
  store.push_back(program);
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  // The parent's write end is closed next: while it stays open, read cannot report end of file
  // when the child exits without a start line.
  posix_spawn_file_actions_destroy(&actions);
  ::close(fromChild[1]);
  // posix_spawn returns the error number instead of setting errno. The destructor does not run
  // when a constructor throws, so the read end is closed by hand.
  if (rc != 0) {
    ::close(fromChild[0]);
    pid_ = -1;
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
  }
  output_ = fromChild[0];

  // The first line of standard output says where the server listens.
  std::string line;
  // One deadline covers the whole line, however many pieces it arrives in; each round polls only
  // for the time left.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(START_TIMEOUT_MS);
  while (line.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd fd{output_, POLLIN, 0};
    // A time-out or an interrupted poll goes back to the deadline check, which decides whether to
    // go on.
    if (::poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
    char chunk[512];
    const ssize_t n = ::read(output_, chunk, sizeof chunk);
    // Zero is end of file: the child closed its output or ended before finishing a line.
    if (n <= 0) break;
    line.append(chunk, static_cast<std::size_t>(n));
  }
  if (const auto end = line.find('\n'); end != std::string::npos) {
    // With exceptions turned off, bad JSON gives a discarded value, which is no object, so
    // startLine_ stays empty.
    auto parsed = nlohmann::json::parse(line.substr(0, end), nullptr, false);
    if (parsed.is_object()) startLine_ = std::move(parsed);
  }
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0 && !status_) (void)Stop();
  // The read end stays open until the child is gone; closing it sooner would make a later write by
  // the child fail.
  if (output_ >= 0) ::close(output_);
}

int ServerProcess::Port() const {
  if (!startLine_ || !startLine_->contains("port")) return 0;
  return (*startLine_)["port"].get<int>();
}

int ServerProcess::Stop() {
  if (status_) return *status_;
  // Wait starts its own deadline after this signal, so the server has START_TIMEOUT_MS to shut
  // down before it is killed.
  if (pid_ > 0) ::kill(pid_, SIGTERM);
  return Wait();
}

int ServerProcess::Wait() {
  if (status_) return *status_;
  if (pid_ < 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(START_TIMEOUT_MS);
  int raw = 0;
  for (;;) {
    // waitpid has no time-out of its own, so it is polled without blocking, with a short sleep
    // between tries.
    const pid_t done = ::waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      // After SIGKILL a blocking wait reaps the child, so no zombie remains; a signal to this
      // process merely repeats it.
      while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  status_ = ExitStatus(raw);
  return *status_;
}

std::string ServerProcess::ErrorOutput() const {
  std::ifstream in(errorFile_, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& scratch) {
  // The counter keeps the files of several runs in one scratch folder apart: run-0.out,
  // run-0.out.err, run-1.out and so on.
  static std::atomic<int> serial{0};
  const auto out = scratch / ("run-" + std::to_string(serial.fetch_add(1)) + ".out");
  const auto err = out.string() + ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Files take any amount of output, so a talkative program cannot block on a full pipe while this
  // function only waits.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> store;
  store.push_back(program);
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ProgramRun run;
  // A program that could not be started leaves status at -1 and both texts empty.
  if (rc != 0) return run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ServerProcess::START_TIMEOUT_MS);
  int raw = 0;
  for (;;) {
    if (::waitpid(pid, &raw, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &raw, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  run.status = ExitStatus(raw);
  // Read only after the child is reaped, so its own output is complete.
  std::ifstream o(out), e(err);
  run.output.assign(std::istreambuf_iterator<char>(o), {});
  run.errors.assign(std::istreambuf_iterator<char>(e), {});
  return run;
}

void WritePrivateFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::remove(path);
  { std::ofstream(path) << text; }
  // The stream's block has ended by now, so the text is flushed and the file closed before its
  // mode changes.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

std::filesystem::path WriteServerSettings(const std::filesystem::path& folder, const std::vector<std::string>& extra) {
  const auto path = folder / "server-settings.ini";
  std::vector<std::string> lines = {std::string("SERVICE_KEY=") + settings::SERVICE_KEY,
                                    std::string("CHANNEL_ID=") + settings::CHANNEL_ID,
                                    std::string("SECRET_KEY=") + settings::SECRET_KEY,
                                    std::string("SOCIAL_LOGIN_PUBLIC_KEY=") + kDevelopmentIdentityPublicKey, "THREADS=4"};
  // A line of `extra` replaces the standard line of its key: a key stands once in a settings file.
  for (const std::string& line : extra) {
    // The key includes its '=', which each extra line must have. THREADS=8 thus replaces THREADS=4
    // but leaves a longer key with the same beginning alone.
    const std::string key = line.substr(0, line.find('=') + 1);
    std::erase_if(lines, [&](const std::string& l) { return l.starts_with(key); });
    lines.push_back(line);
  }
  std::string text = "# test settings\n";
  for (const std::string& line : lines) text += line + "\n";
  WritePrivateFile(path, text);
  return path;
}

int ConnectLoopback(int port, int timeoutSeconds, const std::string& from) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  if (!from.empty()) {
    sockaddr_in source{};
    source.sin_family = AF_INET;
    // The source port stays 0, so the system picks a free one; an address that does not parse
    // gives -1.
    if (::inet_pton(AF_INET, from.c_str(), &source.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
      ::close(fd);
      return -1;
    }
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  // The limits are set after connect and so apply to reads and writes only. The caller owns the
  // returned descriptor and closes it.
  timeval timeout{timeoutSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  return fd;
}

}  // namespace anvil::test
