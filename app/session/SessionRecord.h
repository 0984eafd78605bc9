#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/session/GameSession.h"

namespace anvil {

// A recorded session: how the game was started (the seed, the start clock, the checksum of the tables,
// the first scene and the stand-ins' modes, the save folder's files as they were) and every input with
// the frame it came at. `anvil --record` and `anvil-cli --record` write one; `anvil-cli --replay` plays it
// again headless to the same state. The file is JSON lines: the header first, then one input a line, then
// the end; each line is written at once, so a record survives the crash it is meant to show.
struct SessionRecordHeader {
  std::string program;  // "anvil" or "anvil-cli": the window's raw inputs or the driver's lines
  uint64_t seed = 1;
  DateTime now;
  std::string tables;  // TablesChecksum of the tables folder
  std::string scene;
  std::string channel;
  std::string login;
  std::string network;
  std::string adNetwork;  // the ad networks' stand-in (records before it existed: "watch")
  std::string permission;
  std::string deviceLanguage;
  std::string backend;  // as given to the program; empty for the build's own
  bool firstFrame = false;                     // the program runs one frame before any input (anvil-cli)
  std::map<std::string, std::string> files;    // the save folder's files at start: name to bytes
};

// One input: `kind` is "line" (a driver command in `line`), "down", "move", "up" (the finger at `x`, `y`
// in world units), "back", "pause", "resume" (with `away` seconds on the clock), "accept", "decline"
// (the desktop channel's store and advert screen), "adclose" (an ad network's advert closed early) or
// "quit".
struct SessionInput {
  uint64_t frame = 0;
  std::string kind;
  std::string line;
  float x = 0.0f;
  float y = 0.0f;
  double away = 0.0;
};

// A record read back: the header, the inputs in order and the frame the session ended at.
struct SessionRecord {
  SessionRecordHeader header;
  std::vector<SessionInput> inputs;
  std::optional<uint64_t> endFrame;  // absent when the recording program did not end normally
};

// SHA-256 (hexadecimal) over the name and bytes of every regular file directly in `folder` (the tables;
// sprites in sub-folders do not count, they change no state); empty when the folder cannot be read.
std::string TablesChecksum(const std::filesystem::path& folder);

// The regular files directly in a save folder (no hidden ones), name to bytes, each read within the save
// store's size limit.
std::map<std::string, std::string> SaveFolderFiles(const std::filesystem::path& folder);

// The header for a session about to start with `options`, its save folder read as it is now.
SessionRecordHeader MakeRecordHeader(const std::string& program, const SessionOptions& options, bool firstFrame);

// The options that start a session as the record's did, over `saveDir` and `tablesDir`.
SessionOptions OptionsFromRecord(const SessionRecordHeader& header, const std::filesystem::path& saveDir,
                                 const std::filesystem::path& tablesDir);

// Writes a record as the session goes.
class SessionRecorder {
 public:
  // Creates `file` and writes the header; throws std::runtime_error when it cannot be written.
  SessionRecorder(const std::filesystem::path& file, const SessionRecordHeader& header);
  // Closes the file; a record never ended has no end line, which tells a crash from a normal end.
  ~SessionRecorder();
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  // Writes one input.
  void Input(const SessionInput& input);
  // Writes the end line with the last frame.
  void End(uint64_t frame);

 private:
  void WriteLine(const nlohmann::json& line);

  std::FILE* out_ = nullptr;
  bool ended_ = false;
};

// Reads a record; throws std::runtime_error naming the line for a file that is not one.
SessionRecord ReadSessionRecord(const std::filesystem::path& file);

}  // namespace anvil
