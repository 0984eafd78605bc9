#pragma once
// What the fuzz targets share: a scratch folder per process, a quiet log, and a check that stops the run
// when a property of the code under test does not hold.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Log.h"

namespace anvil::fuzz {

// The bytes of one input as text.
inline std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// A scratch folder of this process, made empty on first use, kept for the run and removed when the run
// ends (a run stopped by a finding leaves it for a look).
inline const std::filesystem::path& Scratch() {
  static const std::filesystem::path folder = [] {
    auto f = std::filesystem::temp_directory_path() / ("anvil-fuzz-" + std::to_string(::getpid()));
    std::filesystem::remove_all(f);
    std::filesystem::create_directories(f);
    return f;
  }();
  // Registered after the path is made, so it runs before the path is destroyed.
  static const bool removedAtExit = (std::atexit([] {
                                       std::error_code ignored;
                                       std::filesystem::remove_all(folder, ignored);
                                     }),
                                     true);
  (void)removedAtExit;
  return folder;
}

// Keeps the game's warnings off the fuzzer's output; errors still show.
inline void QuietLog() { Log::SetThreshold(LogLevel::Error); }

// Stops the run with a message when a property fails: the fuzzer keeps the input that did it.
inline void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

}  // namespace anvil::fuzz
