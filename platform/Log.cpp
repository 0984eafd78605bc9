/*
 * Sends log lines to an installed sink or else to standard error, with one mutex guarding the sink
 * and the threshold. ScopedLogCapture installs a sink that collects lines and puts the previous
 * one back when destroyed, so nested captures must end in reverse order.
 */
#include "platform/Log.h"

#include <cstdio>
#include <mutex>

namespace anvil {
namespace {

std::mutex& LogMutex() {
  static std::mutex m;
  return m;
}
Log::Sink& CurrentSink() {
  static Log::Sink sink;
  return sink;
}
LogLevel& Threshold() {
  static LogLevel level = LogLevel::Info;
  return level;
}

}  // namespace

const char* Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log::Write(LogLevel level, std::string_view message) {
  std::lock_guard lock(LogMutex());
  // A sink receives lines of every level; the threshold applies to standard error only.
  if (CurrentSink()) {
    // The sink runs with the mutex held, so it must not call Write, SetSink or SetThreshold
    // itself.
    CurrentSink()(level, message);
    return;
  }
  if (level < Threshold()) return;
  // A string_view need not end in a null character, so its length is passed as the precision.
  std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
}

Log::Sink Log::SetSink(Sink sink) {
  std::lock_guard lock(LogMutex());
  Sink previous = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return previous;
}

void Log::SetThreshold(LogLevel level) {
  std::lock_guard lock(LogMutex());
  Threshold() = level;
}

ScopedLogCapture::ScopedLogCapture() {
  previous_ = Log::SetSink([this](LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
  });
}

ScopedLogCapture::~ScopedLogCapture() { Log::SetSink(std::move(previous_)); }

bool ScopedLogCapture::Contains(std::string_view text, LogLevel atLeast) const {
  for (const auto& line : lines_) {
    if (line.level >= atLeast && line.text.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace anvil
