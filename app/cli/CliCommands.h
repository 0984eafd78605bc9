#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/session/GameSession.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace anvil {

// What a command or a state section of the headless driver can reach: the running game, the ids of board
// objects and the lookup of objects by name, path or id.
class CliContext {
 public:
  virtual ~CliContext() = default;
  // The engine of the running game.
  virtual Engine& GetEngine() = 0;
  // The running game session.
  virtual GameSession& Game() = 0;
  // The id a board object is known by in `state` and `drag`, given when it is first listed.
  virtual int PieceId(GameObject& object) = 0;
  // An object by piece id, path a/b/c or name, in the active scene first, then the persistent one.
  virtual GameObject* FindObject(const std::string& nameOrPath) = 0;
  // The driver's commands and sections.
  virtual const class CliCommands& Commands() const = 0;
  // The options the next `restart` starts the game with (a command may change them, as `channel` does).
  virtual SessionOptions& NextOptions() = 0;

  // The first component of type T in the running scenes, or nullptr.
  template <typename T>
  T* Find() {
    T* found = nullptr;
    GetEngine().ForEachObject([&](GameObject& o) {
      if (!found) found = o.GetComponent<T>();
    });
    return found;
  }
};

// The answer of a command that worked, to which it adds its keys.
nlohmann::json CliOk();
// The answer of a command that did not work; nothing in the game changed.
nlohmann::json CliFail(const std::string& error);
// A finite number filling the whole word.
std::optional<double> CliNumber(const std::string& word);
// A whole number filling the whole word.
std::optional<long long> CliCount(const std::string& word);
// The path of an object from its scene root, names joined by "/".
std::string CliPathOf(const GameObject& object);

// The commands, the sections of `state` and of `log`, and the `set` helpers of the headless driver. Each
// subsystem adds its own (see CliParts.h); the session asks them in the order they were added.
class CliCommands {
 public:
  // Adds keys of the game at this moment to the `state` answer.
  using Section = std::function<void(CliContext& cli, nlohmann::json& answer)>;
  // Runs a command; `words` are the words of the line (words[0] is the command), `line` the whole line.
  using Command = std::function<nlohmann::json(CliContext& cli, const std::vector<std::string>& words,
                                               const std::string& line)>;
  // Runs `set WHAT ...`; words[1] is WHAT. Nullopt when the words do not have the setter's form, which
  // answers the error that lists every setter.
  using Setter =
      std::function<std::optional<nlohmann::json>(CliContext& cli, const std::vector<std::string>& words)>;

  // A section of `state`.
  void AddState(Section section) { state_.push_back(std::move(section)); }
  // A section of `log`: what happened since the last `log`, taken as it is listed.
  void AddLog(Section section) { log_.push_back(std::move(section)); }
  // A command `name`, listed by `help` as `usage`.
  void AddCommand(const std::string& name, const std::string& usage, Command command);
  // A test helper `set what ...`, listed by `help` as `usage` where the `set` command stands.
  void AddSetter(const std::string& what, const std::string& usage, Setter setter);

  // Fills a `state` answer from every section.
  void FillState(CliContext& cli, nlohmann::json& answer) const;
  // Fills a `log` answer from every section.
  void FillLog(CliContext& cli, nlohmann::json& answer) const;
  // The command named words[0], or nullptr.
  const Command* FindCommand(const std::string& name) const;
  // Runs `set`: the setter named words[1], or an error that lists them.
  nlohmann::json RunSet(CliContext& cli, const std::vector<std::string>& words) const;
  // The usage of every command, in the order they were added, with `set` standing for every setter.
  std::vector<std::string> Usages() const;

 private:
  struct Named {
    std::string name;
    std::string usage;
    Command command;
  };
  struct NamedSetter {
    std::string what;
    std::string usage;
    Setter setter;
  };
  std::vector<Section> state_;
  std::vector<Section> log_;
  std::vector<Named> commands_;
  std::vector<NamedSetter> setters_;
};

}  // namespace anvil
