/*
 * Rebuilds a save folder from a record's start files, starts a headless CliSession on it, feeds it
 * the recorded inputs in order and answers with the final `state`. Frame counts keep the replay in
 * step: a typed line must find the game at its recorded frame, while other inputs first let the
 * game run up to theirs. A frame that does not match ends the replay with an exception.
 */
#include "app/cli/CliReplay.h"

#include <stdexcept>

#include "app/cli/CliSession.h"
#include "platform/AdNetwork.h"
#include "platform/DesktopChannelSdk.h"
#include "platform/Engine.h"
#include "platform/SaveFileStore.h"

namespace anvil {
namespace {

void WriteStartFiles(const SessionRecordHeader& header, const std::filesystem::path& saveDir) {
  std::error_code ec;
  std::filesystem::create_directories(saveDir, ec);
  if (ec) throw std::runtime_error("cannot make the replay folder " + saveDir.string() + ": " + ec.message());
  // A folder holding other files could change how the game starts. is_empty gives false on an
  // error as well, so a folder that cannot be read is also refused.
  if (!std::filesystem::is_empty(saveDir, ec)) {
    throw std::runtime_error("the replay folder " + saveDir.string() + " is not empty");
  }
  AtomicWriter writer;
  for (const auto& [name, bytes] : header.files) {
    // The preferences file is readable and writable by its owner only; the others can be read by
    // everyone.
    if (IoStatus s = writer.Replace(saveDir / name, bytes, name == "Preferences.txt" ? 0600 : 0644); !s.ok()) {
      throw std::runtime_error("cannot write the record's " + name + ": " + s.message);
    }
  }
}

// Hands one of the window's raw inputs to the game, as the window did between two frames.
void Apply(CliSession& cli, const SessionInput& input) {
  Engine& engine = cli.GetEngine();
  const Vec2 at{input.x, input.y};
  if (input.kind == "down") {
    engine.Touch().Down(at);
  } else if (input.kind == "move") {
    engine.Touch().Move(at);
  } else if (input.kind == "up") {
    engine.Touch().Up(at);
  } else if (input.kind == "back") {
    engine.Touch().Back();
  } else if (input.kind == "pause") {
    engine.SetPaused(true);
  } else if (input.kind == "resume") {
    // The clock moves by the recorded time away before the pause ends, in the same order as the
    // `away` command. Without a fake clock the game just resumes.
    if (FakeClock* clock = cli.Game().Clock()) clock->Advance(input.away);
    engine.SetPaused(false);
  } else if (input.kind == "adclose") {
    // The cast gives null both for a missing service and for one of another type, so either ends
    // the replay.
    auto* network = dynamic_cast<DesktopAdNetwork*>(engine.Service<IAdNetwork>());
    if (!network) throw std::runtime_error("the record closes an ad network advert, but the networks are not the desktop ones");
    network->Close();
  } else if (input.kind == "accept" || input.kind == "decline") {
    auto* sdk = dynamic_cast<DesktopChannelSdk*>(engine.Service<IChannelSdk>());
    if (!sdk) throw std::runtime_error("the record answers the store screen, but the channel is not the desktop one");
    if (input.kind == "accept") {
      sdk->Accept();
    } else {
      sdk->Decline();
    }
  }
}

}  // namespace

nlohmann::json ReplaySession(const SessionRecord& record, const std::filesystem::path& saveDir,
                             const std::filesystem::path& tablesDir) {
  const SessionRecordHeader& header = record.header;
  const std::string tables = TablesChecksum(tablesDir);
  // Checked before anything is written, so a refusal leaves the folder as it was.
  if (tables != header.tables) {
    throw std::runtime_error("the record was made with other tables (checksum " + header.tables.substr(0, 12) +
                             "..., the tables in " + tablesDir.string() + " give " + tables.substr(0, 12) +
                             "...); replay refused");
  }
  WriteStartFiles(header, saveDir);
  CliSession cli(OptionsFromRecord(header, saveDir, tablesDir), header.firstFrame);
  for (const SessionInput& input : record.inputs) {
    if (cli.Finished()) throw std::runtime_error("the record goes on after the game quit");
    if (input.kind == "line") {
      // Lines such as `advance` run their own frames, so none are added here to catch up; a
      // difference means the game has already gone another way.
      if (cli.GetEngine().FrameCount() != input.frame) {
        throw std::runtime_error("the replay left the record before \"" + input.line.substr(0, 60) + "\" (frame " +
                                 std::to_string(cli.GetEngine().FrameCount()) + ", recorded " +
                                 std::to_string(input.frame) + ")");
      }
      (void)cli.Execute(input.line);
      continue;
    }
    while (cli.GetEngine().FrameCount() < input.frame) cli.Game().Frames(1);
    // Catches a game that is already past the input: at frame 120 with an input recorded at 118,
    // the loop above does nothing and this throws.
    if (cli.GetEngine().FrameCount() != input.frame) {
      throw std::runtime_error("the replay left the record at frame " + std::to_string(input.frame));
    }
    if (input.kind == "quit") {
      (void)cli.Execute("quit");
    } else {
      Apply(cli, input);
    }
  }
  // Plays the frames that followed the last input, unless the game has quit.
  if (record.endFrame && !cli.Finished()) {
    while (cli.GetEngine().FrameCount() < *record.endFrame) cli.Game().Frames(1);
  }
  // Works after a quit too, because the session keeps its game until it is destroyed or restarted.
  return cli.Execute("state");
}

}  // namespace anvil
