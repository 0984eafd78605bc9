// The headless driver's line parser: each line of the input is one command to a session as new. Every
// line answers one JSON object with "ok", and the session keeps running. Commands that only ask for
// long runs of game time are cut short so that the fuzzer spends its time on parsing.
#include <sstream>

#include "app/cli/CliSession.h"
#include "fuzz/FuzzGame.h"

namespace {

// True for lines that would run more than a few seconds of game time: worth parsing, not running.
bool TooLong(const std::string& line) {
  std::istringstream in(line);
  std::string command, amount;
  in >> command >> amount;
  if (command != "advance" && command != "frames") return false;
  char* end = nullptr;
  const double value = std::strtod(amount.c_str(), &end);
  return !(value == value) || value > (command == "advance" ? 5.0 : 300.0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace anvil;
  static const bool quiet = (fuzz::QuietLog(), true);
  (void)quiet;
  std::istringstream lines{std::string(fuzz::Text(data, size))};
  // One driver serves every input, started over on an empty folder each time; one that quit is made anew.
  static const std::filesystem::path dir = fuzz::FreshSaveDir();
  static std::unique_ptr<CliSession> kept;
  fuzz::ClearGameFiles(dir);
  if (!kept || kept->Finished()) {
    kept.reset();
    kept = std::make_unique<CliSession>(fuzz::GameOptions(dir));
  } else {
    kept->StartOver(fuzz::GameOptions(dir));
  }
  CliSession& cli = *kept;
  int count = 0;
  for (std::string line; std::getline(lines, line) && count < 64 && !cli.Finished(); ++count) {
    if (TooLong(line)) continue;
    const nlohmann::json answer = cli.Execute(line);
    fuzz::Require(answer.is_object() && answer.contains("ok") && answer["ok"].is_boolean(), "every line answers ok true or false");
    fuzz::Require(answer["ok"].get<bool>() || (answer.contains("error") && answer["error"].is_string()), "a refusal says why");
    (void)answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  if (!cli.Finished()) fuzz::UnloadScene(cli.Game());
  return 0;
}
