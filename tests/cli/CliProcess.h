#pragma once
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace anvil {

// The built anvil-cli run as a child process: commands go to its standard input through a pipe, answers
// come back from its standard output, and its standard error is kept in a file for the test to read.
// Every read waits at most REPLY_TIMEOUT_MS, so a driver that hangs fails the test instead of hanging it.
class CliProcess {
 public:
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer build runs the driver several times slower: its answers get the room to match.
  static constexpr int REPLY_TIMEOUT_MS = 120000;
#else
  static constexpr int REPLY_TIMEOUT_MS = 20000;
#endif

  // Starts the driver with exactly these arguments; `errorFile` receives its standard error.
  CliProcess(const std::vector<std::string>& args, std::filesystem::path errorFile);
  // Starts another program that speaks the same way (one command line in, one JSON line out).
  CliProcess(std::string program, const std::vector<std::string>& args, std::filesystem::path errorFile);
  // Closes the input, waits for the driver to end and kills it if it does not.
  ~CliProcess();
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  // Writes raw bytes to the driver's input; throws std::runtime_error when the driver no longer reads.
  void Write(std::string_view bytes);
  // The next line of output without its newline; nullopt once the driver closed its output. Throws
  // std::runtime_error when no line comes within the time-out.
  std::optional<std::string> ReadLine();
  // Sends one command line and returns its one-line answer parsed as JSON; throws std::runtime_error when
  // no line comes back or the line is not a JSON object.
  nlohmann::json Send(std::string_view line);
  // Closes the driver's input (end of input for it).
  void CloseInput();
  // Waits for the driver to end and returns its exit status (128 + signal when a signal ended it). A driver
  // still running after the time-out is killed.
  int Wait();
  // Ends the driver at once with SIGKILL, as a phone ends an app (no quit moment, no flush), and waits
  // for it; returns its exit status.
  int Kill();
  // Everything the driver wrote on its standard error so far.
  std::string ErrorOutput() const;
  // The driver's process id.
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string buffered_;
  bool outputEnded_ = false;
  std::optional<int> status_;
  std::filesystem::path errorFile_;
};

// The arguments every test starts the driver with: a seed, a fixed start time, `dataDir` as the folder of
// the save files and the source tree's tables; `extra` follows them.
std::vector<std::string> StandardCliArgs(const std::filesystem::path& dataDir, std::vector<std::string> extra = {});

}  // namespace anvil
