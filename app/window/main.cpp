// anvil: the game in a portrait window. The mouse is the finger, Escape the back key; closing the window
// quits the game and writes its saves.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "app/window/BenchSave.h"
#include "app/window/GameWindow.h"
#include "app/window/SpriteSheet.h"
#include "platform/DateTimeText.h"
#include "platform/Log.h"
#include "platform/ParseNumber.h"
#include "platform/SocialLogin.h"

namespace {

// Returns the exit status 2, so that main can refuse a command line with a single return
// statement.
int Usage(const std::string& error) {
  std::cerr << "anvil: " << error << "\n"
            << "usage: anvil [--data DIR] [--tables DIR] [--seed N] [--now ISO-8601] [--scene NAME]\n"
            << "             [--channel desktop|approve|decline|none] [--backend URL|off] [--identity URL] [--identity-account USER] [--profile FILE]\n"
            << "             [--adnetwork desktop|watch|skip|empty]\n"
            << "             [--size WxH] [--software] [--mute] [--font FILE]\n"
            << "             [--screenshot-dir DIR] [--script FILE] [--record FILE] [--bench-frames N] [--sprite-sheet FILE]\n"
            << "             [--login provider|ok|fail] [--permission grant|deny|ask] [--device-lang CODE] [--network on|off]\n"
            << "  --save DIR is another name for --data.\n";
  return 2;
}

}  // namespace

// Reads the options from left to right, so a repeated one takes its last value, and the first bad
// one ends the program before a game window is made. The exit status is 2 for a refused command
// line, 1 for an exception from the game or a sprite sheet that was not written, and otherwise
// what the game returns.
int main(int argc, char** argv) {
  anvil::WindowOptions options;
  options.session.saveDir = "anvil-save";
  options.session.tablesDir = ANVIL_INSTALLED_DATA_DIR;
  options.session.channel = "desktop";
  options.session.adNetwork = "desktop";
  // Only a starting value: a script or a benchmark turns it on after the options are read.
  options.session.fixedClock = false;
  options.session.scene = "Intro";
  options.session.deviceLanguage.clear();  // the desktop's language unless --device-lang says
  options.session.network = "desktop";
  // These two flags tell a given option from a default of the same value. A benchmark with
  // "--scene Intro" keeps Intro, while one without the option changes the default Intro to Play.
  bool dataGiven = false;
  bool sceneGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument and moves the loop past it, or gives null at the end of the line.
    // The tests below call it only after the name has matched, so a name without its value fails
    // its own branch, matches no other and ends at the "unknown or incomplete" message. The next
    // argument is taken whatever it looks like: "--data --mute" names a folder "--mute".
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if ((arg == "--data" || arg == "--save") && (v = value())) {
      options.session.saveDir = v;
      dataGiven = true;
    } else if (arg == "--tables" && (v = value())) {
      options.session.tablesDir = v;
    } else if (arg == "--seed" && (v = value())) {
      // The number type follows the session's seed field, so changing that field needs no change
      // here.
      const auto seed = anvil::ParseNumber<decltype(options.session.seed)>(v);
      if (seed) options.session.seed = *seed;
      if (!seed) {
        return Usage(std::string("--seed takes a whole number, not \"") + v + "\"");
      }
    } else if (arg == "--now" && (v = value())) {
      auto now = anvil::ParseIso8601(v);
      if (!now) return Usage(std::string("--now takes an ISO-8601 date-time, not \"") + v + "\"");
      options.session.now = *now;
    } else if (arg == "--scene" && (v = value())) {
      options.session.scene = v;
      sceneGiven = true;
    } else if (arg == "--channel" && (v = value())) {
      options.session.channel = v;
    } else if (arg == "--login" && (v = value())) {
      // The mode is parsed only to refuse a wrong word early; the session keeps the text itself.
      if (!anvil::DesktopSocialLogin::ParseMode(v)) return Usage("--login takes provider, ok or fail");
      options.session.login = v;
    } else if (arg == "--permission" && (v = value())) {
      if (std::string(v) != "grant" && std::string(v) != "deny" && std::string(v) != "ask") {
        return Usage("--permission takes grant, deny or ask");
      }
      options.session.permission = v;
    } else if (arg == "--device-lang" && (v = value())) {
      options.session.deviceLanguage = v;
    } else if (arg == "--network" && (v = value())) {
      if (std::string(v) != "on" && std::string(v) != "off") return Usage("--network takes on or off");
      options.session.network = v;
    } else if (arg == "--adnetwork" && (v = value())) {
      options.session.adNetwork = v;
    } else if (arg == "--backend" && (v = value())) {
      options.session.backend = v;
    } else if (arg == "--identity" && (v = value())) {
      const std::string_view url(v);
      if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        return Usage(std::string("--identity takes an http:// or https:// address, not \"") + v + "\"");
      }
      options.session.identity = v;
    } else if (arg == "--identity-account" && (v = value())) {
      // An empty text means success; anything else is the message to show.
      if (const std::string error = anvil::UseIdentityAccount(options.session, v); !error.empty()) return Usage(error);
    } else if (arg == "--profile" && (v = value())) {
      options.session.socialProfile = v;
    } else if (arg == "--size" && (v = value())) {
      int w = 0, h = 0;
      char tail = 0;
      // The extra character catches whatever follows the height. "540x1170" fills two fields and
      // passes, "540x1170px" fills three and "540" only one, so both are refused.
      if (std::sscanf(v, "%dx%d%c", &w, &h, &tail) != 2 || w < 1 || h < 1) return Usage("--size takes WIDTHxHEIGHT");
      options.width = w;
      options.height = h;
    } else if (arg == "--software") {
      options.software = true;
    } else if (arg == "--mute") {
      options.mute = true;
    } else if (arg == "--font" && (v = value())) {
      options.fontPath = v;
    } else if (arg == "--screenshot-dir" && (v = value())) {
      options.screenshotDir = v;
    } else if (arg == "--script" && (v = value())) {
      options.script = v;
    } else if (arg == "--record" && (v = value())) {
      options.record = v;
    } else if (arg == "--sprite-sheet" && (v = value())) {
      // Every family of generated sprite on one sheet, for artists; needs no display.
      return anvil::WriteSpriteSheet(v, anvil::SampleSpriteNames()) ? 0 : 1;
    } else if (arg == "--bench-frames" && (v = value())) {
      // Read as a long long so that the limit of 1000000 is checked before the value is narrowed
      // to int.
      const auto number = anvil::ParseNumber<long long>(v);
      if (!number || *number < 1 || *number > 1000000) return Usage("--bench-frames takes a whole number from 1");
      options.benchFrames = static_cast<int>(*number);
    } else {
      return Usage("unknown or incomplete option \"" + arg + "\"");
    }
  }
  // Scripted runs and benchmarks use the fixed step and the fixed clock, so that they repeat.
  if (!options.script.empty() || options.benchFrames > 0) options.session.fixedClock = true;
  // Stays empty outside a benchmark, which is how the removal at the end knows there is nothing to
  // delete.
  std::filesystem::path benchFolder;
  if (options.benchFrames > 0) {
    // The benchmark times the main scene.
    if (!sceneGiven) options.session.scene = "Play";
    // Set after the options are read, so a benchmark uses the software renderer without sound
    // whether or not the command line asked for it.
    options.software = true;
    options.mute = true;
    // A benchmark plays a fresh game (unless given a save) and a late one that nobody keeps.
    benchFolder = std::filesystem::temp_directory_path() / ("anvil-bench-" + std::to_string(::getpid()));
    // With --data the first pass plays in the given folder itself; only the late game then uses
    // the temporary one.
    if (!dataGiven) options.session.saveDir = benchFolder / "fresh";
  }
  anvil::Log::SetThreshold(anvil::LogLevel::Warning);
  try {
    int status = 0;
    if (options.benchFrames > 0) {
      {
        // The enclosing braces destroy this game before the late one is made, so the two never
        // exist together.
        anvil::GameWindow game(options);
        status = game.Bench(options.benchFrames, dataGiven ? "the given save" : "a fresh game", true);
      }
      // Then a late game: a full board in the last chapter.
      if (status == 0) {
        // The second pass reuses the same options with only the save folder changed. The late save
        // must be written before the game that plays it is constructed.
        options.session.saveDir = benchFolder / "late";
        anvil::WriteLateGameSave(options.session.saveDir);
        anvil::GameWindow game(options);
        status = game.Bench(options.benchFrames, "a late game, every tab of the board full", false);
      }
    } else {
      anvil::GameWindow game(options);
      status = game.Run();
    }
    // By now each game object has left its block, so nothing a game writes while closing can come
    // after the removal. The error code keeps a failed removal from throwing and leaves the exit
    // status alone.
    if (!benchFolder.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(benchFolder, ec);
    }
    return status;
  } catch (const std::exception& e) {
    std::cerr << "anvil: " << e.what() << "\n";
    return 1;
  }
}
