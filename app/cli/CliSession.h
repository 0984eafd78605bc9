#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/session/GameSession.h"

namespace anvil {

// The headless driver's protocol: one command line in, one JSON object out. A malformed or unknown
// command answers {"ok":false,"error":...} and the session goes on.
class CliSession {
 public:
  // Starts a game session with these options.
  explicit CliSession(SessionOptions options);

  // Runs one command line and returns its answer.
  nlohmann::json Execute(const std::string& line);
  // True once `quit` ran.
  bool Finished() const { return finished_; }

  static constexpr size_t MAX_LINE = 4096;

 private:
  nlohmann::json Run(const std::string& line);
  nlohmann::json State();
  nlohmann::json Objects(const std::string& path);
  nlohmann::json TakeLog();
  nlohmann::json Tap(const std::string& name);
  nlohmann::json Drag(const std::string& from, const std::string& to);
  nlohmann::json Set(const std::vector<std::string>& words);
  GameObject* FindObject(const std::string& nameOrPath);

  nlohmann::json Lifecycle(const std::vector<std::string>& words);
  void StartSession();
  GameSession& Game() { return *owned_; }

  // The id a board object is known by in `state` and `drag`, given when it is first listed.
  int PieceId(GameObject& object);

  SessionOptions options_;
  std::map<const GameObject*, int> pieceIds_;
  std::map<int, Handle<GameObject>> piecesById_;
  int nextPieceId_ = 1;
  std::unique_ptr<GameSession> owned_;
  bool finished_ = false;
};

}  // namespace anvil
