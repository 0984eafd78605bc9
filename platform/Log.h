#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace anvil {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

// The one platform log. Writes to standard error by default; programs and tests may install a sink.
// Nothing secret is ever passed to it.
class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  // Writes a line at the given level when it is at or above the threshold.
  static void Write(LogLevel level, std::string_view message);
  static void Debug(std::string_view m) { Write(LogLevel::Debug, m); }
  static void Info(std::string_view m) { Write(LogLevel::Info, m); }
  static void Warning(std::string_view m) { Write(LogLevel::Warning, m); }
  static void Error(std::string_view m) { Write(LogLevel::Error, m); }

  // Replaces the sink (an empty function restores standard error); returns the previous one.
  static Sink SetSink(Sink sink);
  // Lines below this level are dropped.
  static void SetThreshold(LogLevel level);
  // Name of a level as written in the log.
  static const char* LevelName(LogLevel level);
};

// Collects log lines for the scope of a test or a command, then restores the previous sink.
class ScopedLogCapture {
 public:
  ScopedLogCapture();
  ~ScopedLogCapture();
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

  // True when some captured line at the level or above contains the text.
  bool Contains(std::string_view text, LogLevel atLeast = LogLevel::Debug) const;
  struct Line { LogLevel level; std::string text; };
  const std::vector<Line>& Lines() const { return lines_; }

 private:
  std::vector<Line> lines_;
  Log::Sink previous_;
};

}  // namespace anvil
