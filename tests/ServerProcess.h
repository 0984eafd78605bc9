#pragma once
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace anvil::test {

// The built anvil-server run as a child process in a scratch folder: started with the given arguments,
// its first line of standard output (the JSON line naming the port) read, its standard error kept in a
// file, and stopped by its pid with SIGTERM.
class ServerProcess {
 public:
  static constexpr int START_TIMEOUT_MS = 15000;

  // Starts `program` with `args`; `errorFile` receives its standard error.
  ServerProcess(std::string program, std::vector<std::string> args, std::filesystem::path errorFile);
  // Stops the server if it still runs.
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // The JSON start line, or nullopt when the program ended (or stayed silent) without one.
  const std::optional<nlohmann::json>& StartLine() const { return startLine_; }
  // The port from the start line; 0 when the server did not start.
  int Port() const;
  // The server's base address, "http://127.0.0.1:PORT".
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(Port()); }
  // Sends SIGTERM and waits; the exit status (128 + signal when a signal ended it).
  int Stop();
  // Waits for the program to end on its own; its exit status.
  int Wait();
  // What the program wrote on its standard error so far.
  std::string ErrorOutput() const;
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::optional<int> status_;
  std::optional<nlohmann::json> startLine_;
  std::filesystem::path errorFile_;
};

// What a program run to its end printed and returned.
struct ProgramRun {
  int status = -1;
  std::string output;  // standard output
  std::string errors;  // standard error
};

// Runs `program` with `args` to its end (killed after the time-out) and returns what it printed.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& scratch);

// A settings file for anvil-server in `folder` with the build's keys and the extra lines given; returns its path.
std::filesystem::path WriteServerSettings(const std::filesystem::path& folder, const std::vector<std::string>& extra = {});
// Writes `text` into a file only its owner may read and write, as the server wants its settings file.
void WritePrivateFile(const std::filesystem::path& path, const std::string& text);
// A TCP connection to 127.0.0.1:`port` whose reads and writes give up after `timeoutSeconds`; -1 when
// the connection is refused. `from` is the loopback address it comes from ("127.0.0.7"); empty: any.
int ConnectLoopback(int port, int timeoutSeconds, const std::string& from = {});

}  // namespace anvil::test
