// anvil in the browser: the same game as the window, on the page's canvas. The browser owns the loop, so
// the game plays one turn a frame; its saves live in the page's storage, loaded before the game starts.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/session/GameSession.h"
#include "app/window/GameWindow.h"
#include "platform/DateTimeText.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/UiText.h"
#include "platform/ParseNumber.h"
#include "platform/web/BrowserStorage.h"

namespace {

constexpr const char* kSaveFolder = "/anvil-save";

struct WebGame {
  anvil::WindowOptions options;
  std::unique_ptr<anvil::GameWindow> game;
  bool fixedStep = false;  // one fixed step a frame, as scripted desktop runs play
  int benchPieces = -1;    // 0 or more: time each frame, with that many pieces put on the board
  std::vector<double> frameMs;
  bool ended = false;
};

// The value of one parameter of the page's address ("?seed=8&backend=..."), decoded; empty when absent.
EM_JS(char*, anvil_page_parameter, (const char* name), {
  const value = new URLSearchParams(window.location.search).get(UTF8ToString(name)) || "";
  const size = lengthBytesUTF8(value) + 1;
  const out = _malloc(size);
  stringToUTF8(value, out, size);
  return out;
});

std::string PageParameter(const char* name) {
  char* text = anvil_page_parameter(name);
  std::string value(text);
  std::free(text);
  return value;
}

// The page's address may set what the desktop's options set: backend=URL|off, identity=URL, seed=N,
// now=ISO-8601 (the clock's start), lang=CODE, scene=NAME, and fixed=1 for a fixed step and clock
// (tests that compare pictures). Returns what is wrong with them, or empty.
std::string ReadPageParameters(WebGame& web) {
  anvil::SessionOptions& session = web.options.session;
  if (const std::string backend = PageParameter("backend"); !backend.empty()) session.backend = backend;
  if (const std::string identity = PageParameter("identity"); !identity.empty()) session.identity = identity;
  if (const std::string lang = PageParameter("lang"); !lang.empty()) session.deviceLanguage = lang;
  if (const std::string scene = PageParameter("scene"); !scene.empty()) session.scene = scene;
  if (const std::string seed = PageParameter("seed"); !seed.empty()) {
    const auto value = anvil::ParseNumber<decltype(session.seed)>(seed);
    if (!value) return "seed takes a whole number, not \"" + seed + "\"";
    session.seed = *value;
  }
  if (const std::string now = PageParameter("now"); !now.empty()) {
    const auto value = anvil::ParseIso8601(now);
    if (!value) return "now takes an ISO-8601 date-time, not \"" + now + "\"";
    session.now = *value;
  }
  if (const std::string bench = PageParameter("bench"); !bench.empty()) {
    const auto pieces = anvil::ParseNumber<int>(bench);
    if (!pieces || *pieces < 0 || *pieces > 1000) return "bench takes a number of pieces from 0 to 1000, not \"" + bench + "\"";
    web.benchPieces = *pieces;
  }
  if (PageParameter("fixed") == "1") {
    web.fixedStep = true;
    session.fixedClock = true;
  }
  return {};
}

// Tells the page what happened, for the player (the page shows it) and for the page's tests.
EM_JS(void, anvil_page_state, (const char* state, const char* detail), {
  const text = UTF8ToString(state);
  const more = UTF8ToString(detail);
  Module.anvilState = text;
  if (Module.onAnvilState) Module.onAnvilState(text, more);
});

// The page's one game, for the page's own questions below.
WebGame* thePage = nullptr;

// A text handed to the page; the page frees it.
char* PageText(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

}  // namespace

// What the page (and its tests) may ask the game, through Module.ccall.
extern "C" {

// Where a target is on the canvas, in canvas pixels, as "x,y"; empty when it is not on screen. A target
// is what the desktop window's scripts name: an object's name or path, "NAME#i", "x,y" in world units.
EMSCRIPTEN_KEEPALIVE char* anvil_target(const char* target) {
  if (!thePage || !thePage->game) return PageText("");
  const auto at = thePage->game->TargetPixel(target);
  if (!at) return PageText("");
  return PageText(std::to_string(at->x) + "," + std::to_string(at->y));
}

// The text an object shows, found by name or path in the scene on screen; empty when it has none.
EMSCRIPTEN_KEEPALIVE char* anvil_text(const char* object) {
  if (!thePage || !thePage->game) return PageText("");
  anvil::GameObject* found = thePage->game->FindOnScreen(object);
  const anvil::Text* text = found ? found->GetComponent<anvil::Text>() : nullptr;
  return PageText(text ? text->GetText() : "");
}

// How many active children an object has (the pieces of a board folder); -1 when there is no such object.
EMSCRIPTEN_KEEPALIVE int anvil_children(const char* object) {
  if (!thePage || !thePage->game) return -1;
  anvil::GameObject* found = thePage->game->FindOnScreen(object);
  if (!found) return -1;
  int count = 0;
  for (std::size_t i = 0; i < found->ChildCount(); ++i) count += found->Child(i).ActiveSelf() ? 1 : 0;
  return count;
}

// The engine's frame number: the page's tests count frames rather than time.
EMSCRIPTEN_KEEPALIVE double anvil_frame() {
  return thePage && thePage->game ? static_cast<double>(thePage->game->GetEngine().FrameCount()) : -1.0;
}

// The page's tab was hidden (1) or shown again (0): hiding pauses the game and writes its saves, which
// go on to the browser's storage, before the page may be closed.
EMSCRIPTEN_KEEPALIVE void anvil_hidden(int hidden) {
  if (thePage && thePage->game) thePage->game->SetHidden(hidden != 0);
}

// The frame times measured since the page opened with ?bench=N, as "frames median p99" in milliseconds
// (the game's whole frame: events, steps, drawing and the hand-over to the browser); "0 0 0" without.
EMSCRIPTEN_KEEPALIVE char* anvil_bench_report() {
  if (!thePage || thePage->frameMs.empty()) return PageText("0 0 0");
  std::vector<double> times = thePage->frameMs;
  std::sort(times.begin(), times.end());
  const auto at = [&](double q) { return times[std::min(times.size() - 1, static_cast<std::size_t>(q * static_cast<double>(times.size())))]; };
  return PageText(std::to_string(times.size()) + " " + std::to_string(at(0.5)) + " " + std::to_string(at(0.99)));
}

// Forgets the frame times measured so far (the page's benchmark drops its warm-up this way).
EMSCRIPTEN_KEEPALIVE void anvil_bench_reset() {
  if (thePage) thePage->frameMs.clear();
}

// The name of the scene on screen.
EMSCRIPTEN_KEEPALIVE char* anvil_scene() {
  if (!thePage || !thePage->game) return PageText("");
  anvil::Scene* scene = thePage->game->GetEngine().ActiveScene();
  return PageText(scene ? scene->Name() : "");
}

}  // extern "C"

namespace {

void Turn(void* arg) {
  auto* web = static_cast<WebGame*>(arg);
  if (web->ended) return;
  if (!web->game) {
    if (!anvil::BrowserStorageReady()) return;
    const std::string trouble = anvil::BrowserStorageError();
    if (!trouble.empty()) anvil::Log::Warning(trouble + ": the game starts without an earlier save");
    try {
      web->game = std::make_unique<anvil::GameWindow>(web->options);
    } catch (const std::exception& e) {
      web->ended = true;
      anvil_page_state("failed", e.what());
      emscripten_cancel_main_loop();
      return;
    }
    if (web->benchPieces > 0) web->game->FillBoard(web->benchPieces);
    anvil_page_state("playing", "");
    return;
  }
  const double started = emscripten_get_now();
  const bool going = web->fixedStep ? web->game->Frame(anvil::GameSession::STEP) && !web->game->GetEngine().ExitRequested()
                                     : web->game->RealTimeTurn(false);
  if (web->benchPieces >= 0 && web->frameMs.size() < 100000) web->frameMs.push_back(emscripten_get_now() - started);
  if (!going) {
    web->game->Finish();
    web->ended = true;
    anvil_page_state("ended", "");
    emscripten_cancel_main_loop();
  }
}

}  // namespace

int main() {
  auto* web = new WebGame;
  thePage = web;
  anvil::WindowOptions& options = web->options;
  options.session.saveDir = kSaveFolder;
  options.session.tablesDir = "/data";
  options.session.channel = "desktop";
  options.session.adNetwork = "desktop";
  options.session.fixedClock = false;
  options.session.scene = "Intro";
  options.session.deviceLanguage.clear();
  options.session.network = "on";
  anvil::Log::SetThreshold(anvil::LogLevel::Warning);
  if (const std::string wrong = ReadPageParameters(*web); !wrong.empty()) {
    anvil_page_state("failed", wrong.c_str());
    return 0;
  }
  anvil::MountBrowserStorage(kSaveFolder);
  anvil_page_state("loading", "");
  // The game lives as long as the page: the loop never returns to here.
  emscripten_set_main_loop_arg(Turn, web, 0, false);
  return 0;
}
