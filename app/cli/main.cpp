// anvil-cli: the game with no window, one command per line on standard input, one JSON line per command.
#include <iostream>
#include <string>
#include <string_view>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "app/cli/CliReplay.h"
#include "app/cli/CliSession.h"
#include "app/session/SessionRecord.h"
#include "platform/DateTimeText.h"
#include "platform/Log.h"
#include "platform/ParseNumber.h"
#include "platform/AdNetwork.h"
#include "platform/SocialLogin.h"
#include "platform/StoragePermission.h"

namespace {

// Returns the exit status 2 so that main can end with `return Usage(...)`. Failures while playing
// or replaying exit with 1, which lets a script tell a wrong command line from a failed run.
int Usage(const std::string& error) {
  std::cerr << "anvil-cli: " << error << "\n"
            << "usage: anvil-cli [--data DIR] [--tables DIR] [--seed N] [--now ISO-8601] [--scene NAME]\n"
            << "                 [--backend URL|off] [--channel approve|decline|none] [--login provider|ok|fail]\n"
            << "                 [--permission grant|deny|ask] [--device-lang CODE] [--network on|off]\n"
            << "                 [--identity URL] [--identity-account USER] [--profile FILE] [--record FILE] [--adnetwork watch|skip|empty]\n"
            << "       anvil-cli --replay FILE [--data DIR] [--tables DIR]\n";
  return 2;
}

}  // namespace

// Plays a record again and prints the final state; the save folder is a fresh one unless --data names it.
int Replay(const std::string& file, const std::optional<std::filesystem::path>& data, const std::filesystem::path& tables) {
  std::filesystem::path folder;
  bool scratch = false;
  int status = 0;
  try {
    // The record is read before a folder is chosen or cleared, so an unreadable record leaves the
    // disk as it was.
    const anvil::SessionRecord record = anvil::ReadSessionRecord(file);
    if (data) {
      folder = *data;
    } else {
      // The process id keeps replays that run at the same time in separate folders. Ids are
      // reused, so a folder left by an earlier process is removed first, otherwise its save would
      // change the outcome.
      folder = std::filesystem::temp_directory_path() / ("anvil-replay-" + std::to_string(::getpid()));
      std::filesystem::remove_all(folder);
      // Set only for the temporary folder. A folder named with --data must survive the clean-up at
      // the end.
      scratch = true;
    }
    const nlohmann::json state = anvil::ReplaySession(record, folder, tables);
    // An indent of -1 keeps the state on one line, and the replace handler substitutes bytes that
    // are not UTF-8 where the default handler would throw.
    std::cout << state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "anvil-cli: " << e.what() << "\n";
    status = 1;
  }
  // This stands after the catch so that a failed replay is cleaned up too. The error_code overload
  // keeps a failed removal from throwing, and the status stays that of the replay.
  if (scratch) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  return status;
}

int main(int argc, char** argv) {
  anvil::SessionOptions options;
  options.saveDir = "anvil-save";
  options.tablesDir = ANVIL_INSTALLED_DATA_DIR;
  std::string recordFile, replayFile;
  bool dataGiven = false;
  std::string startOption;  // an option that sets how the game starts, which a replay takes from its record
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next word and moves i onto it, so `--seed 7` uses up both words. When no word
    // follows it gives nullptr, the condition that called it is false, and the chain falls through
    // to the last branch, which reports an incomplete option. The `&&` before each call matters: a
    // word is taken only once the option's name has matched.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    // Keeps the first such option for the error message below. `--record` counts as one too, so it
    // cannot be combined with `--replay`.
    if (arg != "--data" && arg != "--tables" && arg != "--replay" && startOption.empty()) startOption = arg;
    if (arg == "--data" && (v = value())) {
      options.saveDir = v;
      // Tells `--data anvil-save` apart from the same folder used by default. A replay without
      // --data must not run over the player's save.
      dataGiven = true;
    } else if (arg == "--tables" && (v = value())) {
      options.tablesDir = v;
    } else if (arg == "--replay" && (v = value())) {
      replayFile = v;
    } else if (arg == "--record" && (v = value())) {
      recordFile = v;
    } else if (arg == "--seed" && (v = value())) {
      // The number is parsed as the type of the seed field itself, so the accepted range follows
      // that field if its type changes.
      const auto seed = anvil::ParseNumber<decltype(options.seed)>(v);
      if (seed) options.seed = *seed;
      if (!seed) {
        return Usage(std::string("--seed takes a whole number, not \"") + v + "\"");
      }
    } else if (arg == "--now" && (v = value())) {
      auto now = anvil::ParseIso8601(v);
      if (!now) return Usage(std::string("--now takes an ISO-8601 date-time, not \"") + v + "\"");
      options.now = *now;
    } else if (arg == "--scene" && (v = value())) {
      options.scene = v;
    } else if (arg == "--channel" && (v = value())) {
      options.channel = v;
    } else if (arg == "--adnetwork" && (v = value())) {
      // The mode is parsed here only to check it, and the word itself is stored. A wrong word then
      // gets the usage text and status 2 before a session is built.
      if (!anvil::ScriptedAdNetwork::ParseMode(v)) return Usage("--adnetwork takes watch, skip or empty");
      options.adNetwork = v;
    } else if (arg == "--login" && (v = value())) {
      if (!anvil::DesktopSocialLogin::ParseMode(v)) return Usage("--login takes provider, ok or fail");
      options.login = v;
    } else if (arg == "--permission" && (v = value())) {
      if (!anvil::StandInStoragePermission::ParseMode(v)) return Usage("--permission takes grant, deny or ask");
      options.permission = v;
    } else if (arg == "--device-lang" && (v = value())) {
      options.deviceLanguage = v;
    } else if (arg == "--network" && (v = value())) {
      if (std::string(v) != "on" && std::string(v) != "off") return Usage("--network takes on or off");
      options.network = v;
    } else if (arg == "--backend" && (v = value())) {
      const std::string_view url(v);
      // rfind with position 0 can match only at the start, which makes it a prefix test.
      if (url != "off" && url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        return Usage(std::string("--backend takes an http:// or https:// address or off, not \"") + v + "\"");
      }
      options.backend = v;
    } else if (arg == "--identity" && (v = value())) {
      const std::string_view url(v);
      if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        return Usage(std::string("--identity takes an http:// or https:// address, not \"") + v + "\"");
      }
      options.identity = v;
    } else if (arg == "--identity-account" && (v = value())) {
      // An empty text means the account was taken. The password does not pass through the command
      // line.
      if (const std::string error = anvil::UseIdentityAccount(options, v); !error.empty()) return Usage(error);
    } else if (arg == "--profile" && (v = value())) {
      options.socialProfile = v;
    } else {
      return Usage("unknown or incomplete option \"" + arg + "\"");
    }
  }
  // Set before a session exists, so that messages logged while one is being built are held to the
  // same threshold.
  anvil::Log::SetThreshold(anvil::LogLevel::Warning);
  if (!replayFile.empty()) {
    // Checked after the whole command line is read, so the order of `--replay` and the other
    // options does not matter.
    if (!startOption.empty()) return Usage("--replay takes the game's start from the record, not " + startOption);
    return Replay(replayFile, dataGiven ? std::optional<std::filesystem::path>(options.saveDir) : std::nullopt,
                  options.tablesDir);
  }
  try {
    // Declared before the session, so it is destroyed after it and outlives the lambda's use of
    // it. It stays null when no record was asked for.
    std::unique_ptr<anvil::SessionRecorder> recorder;
    if (!recordFile.empty()) {
      // The save folder is read as it is before the game touches it.
      recorder = std::make_unique<anvil::SessionRecorder>(recordFile, anvil::MakeRecordHeader("anvil-cli", options, true));
    }
    anvil::CliSession cli(options);
    // Called before a line is executed, so the entry carries the frame the game stood at when the
    // line arrived. A line that arrives at frame 120 and runs 60 frames is recorded at 120, not
    // 180.
    auto record = [&](const std::string& line) {
      if (recorder) recorder->Input({cli.GetEngine().FrameCount(), "line", line, 0.0f, 0.0f, 0.0});
    };
    std::string line;
    // Finished is tested first, so that after a quit the program does not wait for another line of
    // input.
    while (!cli.Finished() && std::getline(std::cin, line)) {
      record(line);
      // Bytes that are not UTF-8 (echoed in an error) are replaced rather than ending the session.
      std::cout << cli.Execute(line).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    }
    // Input that ends without a quit is closed with one, and the record gets it as well so that a
    // replay ends the same way. Its answer is not printed, since no input line asked for it.
    if (!cli.Finished()) {
      record("quit");
      cli.Execute("quit");
    }
    // The closing frame count is taken after the last command, so it includes the frames that
    // command ran.
    if (recorder) recorder->End(cli.GetEngine().FrameCount());
  } catch (const std::exception& e) {
    std::cerr << "anvil-cli: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
