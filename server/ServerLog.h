#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/Log.h"

namespace anvil::server {

// anvil-server's log: one line per event, "2024-03-01T12:00:00Z warning: text", a line break inside a
// message written as " | " (so a multi-line database error stays one event). To standard error, or
// appended to a file that Reopen() opens again under its name, for a log rotation that moved it (SIGHUP).
class ServerLog {
 public:
  using Clock = std::function<std::int64_t()>;  // seconds since 1970, UTC
  ServerLog(std::filesystem::path file, Clock clock);
  ~ServerLog();
  ServerLog(const ServerLog&) = delete;
  ServerLog& operator=(const ServerLog&) = delete;

  // Opens the file (appending, made readable by its owner alone when new); true without one. False with
  // `error` when it cannot be opened.
  bool Open(std::string* error);
  // Opens the file again under its name; on failure keeps writing to the one open and logs why.
  void Reopen();
  // Writes one event (the sink installed with Log::SetSink).
  void Write(LogLevel level, std::string_view message);

  // The line of one event at `seconds`.
  static std::string Line(std::int64_t seconds, LogLevel level, std::string_view message);
  // `text` with every run of line breaks and tabs written as " | ", trailing ones dropped.
  static std::string OneLine(std::string_view text);

 private:
  std::filesystem::path file_;
  Clock clock_;
  std::mutex mutex_;
  std::FILE* out_ = nullptr;  // null: standard error
};

}  // namespace anvil::server
