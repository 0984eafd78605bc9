/*
 * Turns log events into single UTC-stamped lines and sends them to standard error or to an
 * append-only file. Write formats its line before taking the mutex and picks the stream while
 * holding it, so Open and Reopen can swap out_ while other threads log. Both open the new stream
 * first and close the old one only after that succeeded, so a failure leaves the log as it was.
 */
#include "server/ServerLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/DateTimeText.h"

namespace anvil::server {

ServerLog::ServerLog(std::filesystem::path file, Clock clock) : file_(std::move(file)), clock_(std::move(clock)) {}

ServerLog::~ServerLog() {
  if (out_) std::fclose(out_);
}

namespace {
std::FILE* OpenAppending(const std::filesystem::path& file, std::string* error) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  std::FILE* out = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
  if (!out) {
    if (error) *error = "cannot open the log " + file.string() + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
  }
  return out;
}
}  // namespace

bool ServerLog::Open(std::string* error) {
  if (file_.empty()) return true;
  std::FILE* out = OpenAppending(file_, error);
  if (!out) return false;
  std::lock_guard lock(mutex_);
  if (out_) std::fclose(out_);
  out_ = out;
  return true;
}

void ServerLog::Reopen() {
  if (file_.empty()) return;
  std::string error;
  std::FILE* out = OpenAppending(file_, &error);
  if (!out) {
    // Write takes mutex_ itself and std::mutex is not recursive, so this call and the one at the
    // end stay outside the locked block.
    Write(LogLevel::Error, error + "; writing on to the file open before");
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (out_) std::fclose(out_);
    out_ = out;
  }
  Write(LogLevel::Info, "the log was opened again");
}

void ServerLog::Write(LogLevel level, std::string_view message) {
  const std::string line = Line(clock_(), level, message) + "\n";
  std::lock_guard lock(mutex_);
  std::FILE* out = out_ ? out_ : stderr;
  std::fwrite(line.data(), 1, line.size(), out);
  std::fflush(out);
}

std::string ServerLog::Line(std::int64_t seconds, LogLevel level, std::string_view message) {
  return FormatIso8601(DateTime::FromSeconds(seconds)) + "Z " + Log::LevelName(level) + ": " + OneLine(message);
}

std::string ServerLog::OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool inBreak = false;
  for (char c : text) {
    // A break is only noted here and written before the next ordinary character: "a\r\n\tb" gives
    // "a | b", while leading and trailing breaks leave nothing.
    if (c == '\n' || c == '\r' || c == '\t') {
      inBreak = true;
      continue;
    }
    if (inBreak && !out.empty()) out += " | ";
    inBreak = false;
    out += c;
  }
  return out;
}

}  // namespace anvil::server
