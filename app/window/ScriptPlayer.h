#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace anvil {

class GameWindow;

// Plays a script of mouse events, keys and screenshots into the window, one frame at a time, so a test
// can play the game through the same event path a person uses. One command per line ('#' starts a
// comment):
//   wait S | frames N                 let S seconds (or N frames) of the fixed step pass
//   tap TARGET                        mouse down, a frame, mouse up, a frame
//   drag FROM TO                      down at FROM, six moves of one frame each to TO, up, a frame
//   down TARGET | move TARGET | up    single mouse events, each followed by a frame
//   key escape                        the back key
//   screenshot FILE                   a PNG of the next frame (relative to the screenshot folder)
//   minimize | restore | blur | focus the window events of the app going to the background and back
//   resize W H                        a new window size
//   expect-text OBJECT TEXT           the Text of OBJECT (a name or a path) reads TEXT (the rest of the line)
//   popup NAME [N]                    opens popup NAME of the catalogue with variant N (see ScriptPopups.h)
//   quit                              closes the window
// TARGET is what GameWindow::TargetPixel takes. A target that is not on screen fails the script.
class ScriptPlayer {
 public:
  // A player driving `window`, writing relative screenshot names under `screenshotDir`.
  ScriptPlayer(GameWindow& window, std::filesystem::path screenshotDir);

  // Reads the script; false (with the reason on standard error) when it cannot be read or parsed.
  bool Load(const std::filesystem::path& file);
  // Runs the commands due before the next frame; false once the script has ended (or failed).
  bool Advance();
  // True when a command failed.
  bool Failed() const { return failed_; }

 private:
  struct Command {
    int line = 0;
    std::vector<std::string> words;
  };
  bool Run(const Command& command);
  bool Fail(const Command& command, const std::string& message);

  GameWindow& window_;
  std::filesystem::path dir_;
  std::vector<Command> commands_;
  size_t next_ = 0;
  long long waitFrames_ = 0;
  // A drag in progress: its ends and the moves still to make.
  int dragMoves_ = 0;
  bool releasePending_ = false;
  Vec2 from_{}, to_{};
  bool failed_ = false;
};

}  // namespace anvil
