// anvil-cli: the game with no window, one command per line on standard input, one JSON line per command.
#include <iostream>
#include <string>
#include <string_view>

#include "app/cli/CliSession.h"
#include "platform/DateTimeText.h"
#include "platform/Log.h"
#include "platform/ParseNumber.h"
#include "platform/StoragePermission.h"

namespace {

int Usage(const std::string& error) {
  std::cerr << "anvil-cli: " << error << "\n"
            << "usage: anvil-cli [--data DIR] [--tables DIR] [--seed N] [--now ISO-8601] [--scene NAME]\n"
            << "                 [--backend URL|off] [--channel approve|decline|none] [--login ok|fail]\n"
            << "                 [--permission grant|deny|ask] [--device-lang CODE] [--network on|off]\n"
            << "                 [--profile FILE]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  anvil::SessionOptions options;
  options.saveDir = "anvil-save";
  options.tablesDir = ANVIL_INSTALLED_DATA_DIR;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (arg == "--data" && (v = value())) {
      options.saveDir = v;
    } else if (arg == "--tables" && (v = value())) {
      options.tablesDir = v;
    } else if (arg == "--seed" && (v = value())) {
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
    } else if (arg == "--login" && (v = value())) {
      if (std::string(v) != "ok" && std::string(v) != "fail") return Usage("--login takes ok or fail");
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
      if (url != "off" && url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        return Usage(std::string("--backend takes an http:// or https:// address or off, not \"") + v + "\"");
      }
      options.backend = v;
    } else if (arg == "--profile" && (v = value())) {
      options.socialProfile = v;
    } else {
      return Usage("unknown or incomplete option \"" + arg + "\"");
    }
  }
  anvil::Log::SetThreshold(anvil::LogLevel::Warning);
  try {
    anvil::CliSession cli(options);
    std::string line;
    while (!cli.Finished() && std::getline(std::cin, line)) {
      // Bytes that are not UTF-8 (echoed in an error) are replaced rather than ending the session.
      std::cout << cli.Execute(line).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    }
    if (!cli.Finished()) cli.Execute("quit");
  } catch (const std::exception& e) {
    std::cerr << "anvil-cli: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
