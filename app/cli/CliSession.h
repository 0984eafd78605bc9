#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/cli/CliCommands.h"
#include "app/session/GameSession.h"

namespace anvil {

// The headless driver's protocol: one command line in, one JSON object out. A malformed or unknown
// command answers {"ok":false,"error":...} and the session goes on. The commands and the sections of
// `state` and `log` come from the subsystems' parts (CliParts.h).
class CliSession final : public CliContext {
 public:
  // Starts a game session with these options and runs its first frame, so that the first command sees the
  // loaded save; `firstFrame` false leaves the first frame to the caller (a replay of the window's inputs).
  explicit CliSession(SessionOptions options, bool firstFrame = true);

  // Runs one command line and returns its answer.
  nlohmann::json Execute(const std::string& line);
  // True once `quit` ran.
  bool Finished() const { return finished_; }
  // Starts over as a new session on `options` would, with piece ids counted afresh, keeping the game's
  // services unless a `restart` made a session on other options (the fuzz target's reset between inputs,
  // where building a session costs more than an input). Not after `quit`.
  void StartOver(SessionOptions options);

  // CliContext.
  Engine& GetEngine() override { return owned_->GetEngine(); }
  GameSession& Game() override { return *owned_; }
  int PieceId(GameObject& object) override;
  GameObject* FindObject(const std::string& nameOrPath) override;
  const CliCommands& Commands() const override { return commands_; }
  SessionOptions& NextOptions() override { return options_; }

  static constexpr size_t MAX_LINE = 4096;

 private:
  nlohmann::json Run(const std::string& line);
  nlohmann::json Restart(const std::vector<std::string>& words);
  nlohmann::json Quit();
  void StartSession(bool firstFrame = true);

  SessionOptions options_;
  CliCommands commands_;
  std::map<const GameObject*, int> pieceIds_;
  std::map<int, Handle<GameObject>> piecesById_;
  int nextPieceId_ = 1;
  std::unique_ptr<GameSession> owned_;
  bool finished_ = false;
};

}  // namespace anvil
