/*
 * Keeps the driver's commands, setters and answer sections in the order they were added and finds
 * them by linear search. A command line reaches its handler through FindCommand; the `set` command
 * comes back here through RunSet, which picks a setter by the second word and otherwise answers
 * with the list.
 */
#include "app/cli/CliCommands.h"

#include <cmath>

#include "platform/ParseNumber.h"

namespace anvil {

using nlohmann::json;

json CliOk() { return json{{"ok", true}}; }

json CliFail(const std::string& error) { return json{{"ok", false}, {"error", error}}; }

std::optional<double> CliNumber(const std::string& word) {
  auto value = ParseNumber<double>(word);
  // Infinity and NaN stop here, so callers check only the range.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::optional<long long> CliCount(const std::string& word) { return ParseNumber<long long>(word); }

std::string CliPathOf(const GameObject& object) {
  std::string path = object.Name();
  for (const GameObject* p = object.Parent(); p; p = p->Parent()) path = p->Name() + "/" + path;
  return path;
}

void CliCommands::AddCommand(const std::string& name, const std::string& usage, Command command) {
  commands_.push_back({name, usage, std::move(command)});
}

void CliCommands::AddSetter(const std::string& what, const std::string& usage, Setter setter) {
  setters_.push_back({what, usage, std::move(setter)});
}

void CliCommands::FillState(CliContext& cli, json& answer) const {
  for (const Section& section : state_) section(cli, answer);
}

void CliCommands::FillLog(CliContext& cli, json& answer) const {
  for (const Section& section : log_) section(cli, answer);
}

const CliCommands::Command* CliCommands::FindCommand(const std::string& name) const {
  for (const Named& named : commands_) {
    // The first match wins, so a second command added under the same name is not reached.
    if (named.name == name) return &named.command;
  }
  return nullptr;
}

json CliCommands::RunSet(CliContext& cli, const std::vector<std::string>& words) const {
  if (words.size() >= 2) {
    for (const NamedSetter& named : setters_) {
      if (named.what != words[1]) continue;
      // Nullopt means the words lack this setter's form; no further setter is tried and the list
      // below becomes the answer.
      if (auto answer = named.setter(cli, words)) return *answer;
      break;
    }
  }
  std::string list;
  for (const NamedSetter& named : setters_) {
    const std::string shown = named.usage.rfind("set ", 0) == 0 ? named.usage.substr(4) : named.usage;
    // A shared usage is shown once: coin, diamond and makes all give "coin|diamond|makes V".
    if (!list.empty() && list.find(shown) != std::string::npos) continue;
    list += (list.empty() ? "" : " or ") + shown;
  }
  return CliFail("set takes " + list);
}

std::vector<std::string> CliCommands::Usages() const {
  std::vector<std::string> usages;
  for (const Named& named : commands_) {
    if (named.name == "set") {
      for (const NamedSetter& setter : setters_) {
        // Only the last entry is compared, so setters sharing a usage must be added one after
        // another to be listed once.
        if (usages.empty() || usages.back() != setter.usage) usages.push_back(setter.usage);
      }
    } else if (!named.usage.empty()) {
      usages.push_back(named.usage);
    }
  }
  return usages;
}

}  // namespace anvil
