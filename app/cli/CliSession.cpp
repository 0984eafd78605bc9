/*
 * Turns one line of text into one JSON answer and owns the game session the lines act on. Execute
 * passes the line to Run, which trims it, splits it into words and calls the command named by the
 * first; Execute then checks whether the game has asked to exit. A restart replaces the game
 * session, while the command list lives as long as the driver. Piece ids are kept in two maps,
 * object to id and id to handle, which are filled together and must be cleared together.
 */
#include "app/cli/CliSession.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "app/cli/CliParts.h"
#include "platform/SaveFileStore.h"

namespace anvil {
namespace {

using nlohmann::json;

// The longest time `restart S` may skip, either way: ten years.
constexpr double kMaxClosed = 10.0 * 366.0 * 86400.0;

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

}  // namespace

// The commands added here capture `this`, so the object must stay at one address. The session
// starts last, when every command is in place.
CliSession::CliSession(SessionOptions options, bool firstFrame) : options_(std::move(options)) {
  AddCliParts(commands_);
  commands_.AddCommand("restart", "restart [S]", [this](CliContext&, const std::vector<std::string>& words, const std::string&) {
    return Restart(words);
  });
  commands_.AddCommand("quit", "quit", [this](CliContext&, const std::vector<std::string>& words, const std::string&) {
    if (words.size() != 1) return CliFail("quit takes no argument");
    return Quit();
  });
  commands_.AddCommand("help", "", [this](CliContext&, const std::vector<std::string>& words, const std::string&) {
    if (words.size() != 1) return CliFail("help takes no argument");
    json out = CliOk();
    out["commands"] = commands_.Usages();
    return out;
  });
  StartSession(firstFrame);
}

// The ids go first because their keys are raw addresses, which objects of the new session may
// reuse. The old session is destroyed before the next is built, so two never share the save
// folder. nextPieceId_ runs on: if ids 1 to 8 were given before a `restart`, the next piece gets
// 9.
void CliSession::StartSession(bool firstFrame) {
  pieceIds_.clear();
  piecesById_.clear();
  owned_.reset();
  owned_ = std::make_unique<GameSession>(options_);
  owned_->Start();
  // The first frame runs the save hub's load, so the first command already sees the saved game.
  if (firstFrame) owned_->Frames(1);
}

void CliSession::StartOver(SessionOptions options) {
  const auto& had = owned_ ? owned_->Options().now : std::nullopt;
  // True when neither start time is set or both are the same to the microsecond. After `restart
  // 60` the session's own start time has moved, so a caller's original options no longer match and
  // a full new session is built.
  const bool sameStart = had.has_value() == options.now.has_value() && (!had || had->micros == options.now->micros);
  const bool sameSession = owned_ && sameStart && owned_->Options().saveDir == options.saveDir;
  options_ = std::move(options);
  nextPieceId_ = 1;
  if (!sameSession) {
    StartSession();
    return;
  }
  pieceIds_.clear();
  piecesById_.clear();
  owned_->StartOver();
  owned_->Frames(1);
}

json CliSession::Restart(const std::vector<std::string>& words) {
  // The game quits as a player closing it would, then starts again on the same folder, with the clock
  // going on from where it was, S seconds later (a negative S: the clock was set back meanwhile).
  if (words.size() > 2) return CliFail("restart takes at most a number of seconds");
  double closed = 0.0;
  if (words.size() == 2) {
    const auto seconds = CliNumber(words[1]);
    if (!seconds || std::abs(*seconds) > kMaxClosed) return CliFail("restart takes seconds closed, at most 10 years either way");
    closed = *seconds;
  }
  FakeClock* clock = Game().Clock();
  if (!clock && closed != 0.0) return CliFail("this session runs on the system clock");
  // Read before StartSession destroys the old session and its clock. With the clock at 12:00:00,
  // `restart 90` starts the next session at 12:01:30.
  if (clock) options_.now = clock->Now().Plus(closed);
  GetEngine().Quit();
  StartSession();
  return CliOk();
}

json CliSession::Quit() {
  GetEngine().Quit();
  // The flush follows the engine's Quit so that it covers what the game writes while quitting.
  if (auto* store = GetEngine().Service<SaveFileStore>()) (void)store->Flush();
  finished_ = true;
  return CliOk();
}

int CliSession::PieceId(GameObject& object) {
  auto it = pieceIds_.find(&object);
  if (it != pieceIds_.end()) return it->second;
  const int id = nextPieceId_++;
  pieceIds_[&object] = id;
  piecesById_[id] = Handle<GameObject>(&object);
  return id;
}

GameObject* CliSession::FindObject(const std::string& nameOrPath) {
  Engine& engine = GetEngine();
  // A word of digits alone is only ever a piece id: an unknown one gives nullptr and is not tried
  // as a name. An object named "12" is still reachable by a path with a "/".
  if (!nameOrPath.empty() && nameOrPath.find_first_not_of("0123456789") == std::string::npos) {
    // A piece id from `state`.
    auto it = piecesById_.find(std::atoi(nameOrPath.c_str()));
    return it == piecesById_.end() ? nullptr : it->second.Get();
  }
  Scene* scene = engine.ActiveScene();
  if (!scene) return nullptr;
  if (nameOrPath.find('/') != std::string::npos) {
    if (GameObject* o = scene->Find(nameOrPath)) return o;
    return engine.PersistentScene().Find(nameOrPath);
  }
  if (GameObject* o = scene->FindAnywhere(nameOrPath)) return o;
  return engine.PersistentScene().FindAnywhere(nameOrPath);
}

json CliSession::Execute(const std::string& rawLine) {
  json answer = Run(rawLine);
  // The player confirmed leaving the game: the session quits as after `quit`.
  if (!finished_ && GetEngine().ExitRequested()) {
    GetEngine().Quit();
    if (auto* store = GetEngine().Service<SaveFileStore>()) (void)store->Flush();
    finished_ = true;
    answer["exited"] = true;
  }
  return answer;
}

json CliSession::Run(const std::string& rawLine) {
  if (rawLine.size() > MAX_LINE) {
    return CliFail("line too long (" + std::to_string(rawLine.size()) + " characters, at most " +
                   std::to_string(MAX_LINE) + ")");
  }
  // Trailing blanks and the carriage return of a Windows line end are removed here, since `parse`
  // and `type` take their text from the line itself.
  std::string line = rawLine;
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
  const auto words = Words(line);
  if (words.empty()) return CliFail("empty command");
  const std::string& command = words[0];
  const CliCommands::Command* run = commands_.FindCommand(command);
  if (!run) return CliFail("unknown command \"" + command + "\" (try help)");
  try {
    return (*run)(*this, words, line);
  } catch (const std::exception& e) {
    return CliFail(std::string("command failed: ") + e.what());
  }
}

}  // namespace anvil
