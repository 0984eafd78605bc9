/*
 * Plays a script by turning its commands into window events, spread over frames so that the window
 * can react between them. Load splits the lines into words once; Advance first finishes what an
 * earlier command left open (a wait, the moves of a drag, a mouse release) and only then hands new
 * commands to Run. Run sets those counters instead of blocking, and to_ carries the last pointer
 * position on to later commands. Fail latches failed_, after which Advance does nothing more.
 */
#include "app/window/ScriptPlayer.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <iostream>
#include <sstream>

#include "app/window/GameWindow.h"
#include "app/window/ScriptPopups.h"
#include "app/window/Window.h"
#include "platform/ParseNumber.h"
#include "platform/Scene.h"
#include "platform/UiText.h"

namespace anvil {

ScriptPlayer::ScriptPlayer(GameWindow& window, std::filesystem::path screenshotDir)
    : window_(window), dir_(std::move(screenshotDir)) {}

bool ScriptPlayer::Load(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) {
    std::cerr << "anvil: cannot read the script " << file.string() << "\n";
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // A '#' starts a comment only at the start of the line or after a space, so one inside a word
    // stays part of that word.
    if (const size_t hash = line.find('#'); hash != std::string::npos && (hash == 0 || line[hash - 1] == ' ')) {
      line = line.substr(0, hash);
    }
    std::istringstream words(line);
    Command command{number, {}};
    for (std::string w; words >> w;) command.words.push_back(w);
    // Lines left without words are dropped, which lets Run read words[0] unchecked; the stored
    // number still counts them, so messages match the file.
    if (!command.words.empty()) commands_.push_back(std::move(command));
  }
  return true;
}

bool ScriptPlayer::Fail(const Command& command, const std::string& message) {
  std::cerr << "anvil: script line " << command.line << ": " << message << "\n";
  failed_ = true;
  return false;
}

bool ScriptPlayer::Advance() {
  if (failed_) return false;
  if (waitFrames_ > 0) {
    --waitFrames_;
    return true;
  }
  if (dragMoves_ > 0) {
    // dragMoves_ runs from 6 down to 1, so k goes 1/6, 2/6 and so on up to 1, and the last move
    // lands on to_. The release waits for the next call.
    const float k = static_cast<float>(7 - dragMoves_) / 6.0f;
    window_.PushMouse(SDL_MOUSEMOTION, from_ + (to_ - from_) * k);
    if (--dragMoves_ == 0) releasePending_ = true;
    return true;
  }
  if (releasePending_) {
    window_.PushMouse(SDL_MOUSEBUTTONUP, to_);
    releasePending_ = false;
    return true;
  }
  while (next_ < commands_.size()) {
    const Command& command = commands_[next_++];
    if (!Run(command)) return false;
    // A command that leaves no counter set, such as a passed expect-text, shares its frame with
    // the command after it.
    if (waitFrames_ > 0 || dragMoves_ > 0 || releasePending_) {
      // The frame about to run counts as the first one waited for: `frames 3` leaves 2 here, and
      // two more calls use those up.
      if (waitFrames_ > 0) --waitFrames_;
      return true;
    }
  }
  return false;
}

bool ScriptPlayer::Run(const Command& c) {
  const std::string& op = c.words[0];
  const size_t n = c.words.size();
  auto target = [&](size_t i) -> std::optional<Vec2> {
    if (i >= n) return std::nullopt;
    return window_.TargetPixel(c.words[i]);
  };
  if (op == "wait" && n == 2) {
    // Sixty steps make a second: `wait 1.5` gives 90 frames, while `wait 0.005` rounds to 0 and
    // the next command runs in the same frame.
    waitFrames_ = std::llround(std::atof(c.words[1].c_str()) * 60.0);
  } else if (op == "frames" && n == 2) {
    waitFrames_ = std::atoll(c.words[1].c_str());
  } else if ((op == "tap" || op == "tap-if") && n == 2) {
    auto at = target(1);
    // `tap-if` taps what is on screen and passes over what is not (one of several popups may be open).
    if (!at && op == "tap-if") return true;
    if (!at) return Fail(c, "nothing to tap at \"" + c.words[1] + "\"");
    window_.PushMouse(SDL_MOUSEBUTTONDOWN, *at);
    to_ = *at;
    releasePending_ = true;
  } else if (op == "drag" && n == 3) {
    auto a = target(1), b = target(2);
    if (!a) return Fail(c, "nothing to drag at \"" + c.words[1] + "\"");
    if (!b) return Fail(c, "nowhere to drag to at \"" + c.words[2] + "\"");
    from_ = *a;
    to_ = *b;
    window_.PushMouse(SDL_MOUSEBUTTONDOWN, from_);
    dragMoves_ = 6;
  } else if ((op == "down" || op == "move") && n == 2) {
    auto at = target(1);
    if (!at) return Fail(c, "no point at \"" + c.words[1] + "\"");
    window_.PushMouse(op == "down" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEMOTION, *at);
    // Kept for a later `up` without a target, which releases at this point.
    to_ = *at;
    waitFrames_ = 1;
  } else if (op == "up" && n <= 2) {
    if (n == 2) {
      auto at = target(1);
      if (!at) return Fail(c, "no point at \"" + c.words[1] + "\"");
      to_ = *at;
    }
    window_.PushMouse(SDL_MOUSEBUTTONUP, to_);
    waitFrames_ = 1;
  } else if (op == "key" && n == 2 && (c.words[1] == "escape" || c.words[1] == "back")) {
    window_.PushKey(SDLK_ESCAPE);
    waitFrames_ = 1;
  } else if (op == "type" && n >= 2) {
    // The rest of the line, as typed into the entry box that has the focus.
    std::string text = c.words[1];
    // Load split the line on white space, so a run of spaces in the script comes out as a single
    // space.
    for (size_t i = 2; i < n; ++i) text += " " + c.words[i];
    window_.PushText(text);
    waitFrames_ = 1;
  } else if (op == "screenshot" && n == 2) {
    std::filesystem::path file = c.words[1];
    if (file.is_relative() && !dir_.empty()) file = dir_ / file;
    window_.ScreenshotNextFrame(file);
    waitFrames_ = 1;
  } else if (op == "minimize" && n == 1) {
    window_.PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    waitFrames_ = 1;
  } else if (op == "restore" && n == 1) {
    window_.PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    waitFrames_ = 1;
  } else if (op == "blur" && n == 1) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    e.window.windowID = 0;  // a scripted focus loss, which pauses even a scripted run
    SDL_PushEvent(&e);
    waitFrames_ = 1;
  } else if (op == "focus" && n == 1) {
    window_.PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    waitFrames_ = 1;
  } else if (op == "resize" && n == 3) {
    SDL_SetWindowSize(window_.GetWindow().Handle(), std::atoi(c.words[1].c_str()), std::atoi(c.words[2].c_str()));
    waitFrames_ = 2;
  } else if (op == "expect-text" && n >= 2) {
    GameObject* object = window_.FindOnScreen(c.words[1]);
    const Text* text = object ? object->GetComponent<Text>() : nullptr;
    if (!text) return Fail(c, "no text at \"" + c.words[1] + "\"");
    std::string expected;
    // With no words after the name the expected text stays empty, so the command then checks for a
    // blank Text.
    for (size_t i = 2; i < n; ++i) expected += (i > 2 ? " " : "") + c.words[i];
    if (text->GetText() != expected) {
      return Fail(c, "\"" + c.words[1] + "\" reads \"" + text->GetText() + "\", not \"" + expected + "\"");
    }
  } else if (op == "popup" && (n == 2 || n == 3)) {
    int number = 0;
    if (n == 3) {
      const auto parsed = ParseNumber<int>(c.words[2]);
      if (!parsed) return Fail(c, "popup takes a whole number after its name");
      number = *parsed;
    }
    std::string error;
    if (!OpenScriptPopup(window_.GetEngine(), c.words[1], number, error)) return Fail(c, error);
    waitFrames_ = 1;
  } else if (op == "quit" && n == 1) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    waitFrames_ = 1;
  } else {
    // The branches test the word count along with the name, so a known command with too many or
    // too few words ends here too.
    return Fail(c, "unknown command or wrong number of words: " + op);
  }
  return true;
}

}  // namespace anvil
