#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include "app/session/GameSession.h"
#include "platform/Math.h"

namespace anvil {

class ChannelOverlay;
class SaveNotice;
class SessionRecorder;
class SceneRenderer;
class SdlAudio;
class SpriteFactory;
class TextRenderer;
class Window;

// How the window program is started (see main.cpp for the options).
struct WindowOptions {
  SessionOptions session;
  int width = 540;
  int height = 1170;
  bool software = false;                // the software renderer
  bool mute = false;                    // no audio device at all
  std::filesystem::path screenshotDir;  // where F12 and script screenshots go
  std::filesystem::path script;         // a script of mouse events and screenshots; empty: a person plays
  std::filesystem::path fontPath;       // empty: DejaVu
  int benchFrames = 0;                  // above 0: the frame benchmark instead of play
  std::filesystem::path record;         // a session record to write (see SessionRecord.h); empty: none
};

// Starts SDL's video, events and PNG support for the program's lifetime.
class SdlLibrary {
 public:
  // Throws std::runtime_error when the video system cannot start; `fallbackOffscreen` tries the
  // offscreen driver when there is no display.
  explicit SdlLibrary(bool fallbackOffscreen);
  ~SdlLibrary();
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;
};

// The game in its window: one game session, the window with its renderer and sound, the mouse as the
// finger, Escape as the back key, closing as quitting, minimising or losing focus as pausing. Logic
// runs on real frame time (each step at most 0.1 s) and the picture is drawn after it; a script run
// uses the fixed 1/60 s step and the fixed clock so that it plays the same way every time.
class SdlScreenCapture;

class GameWindow {
 public:
  // Opens the window and starts the session's first scene; throws std::runtime_error when either fails.
  explicit GameWindow(WindowOptions options);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // Plays until the window is closed (or the script ends); returns the exit status.
  int Run();
  // One turn of play on real time: the events, engine steps for the time since the last turn (each at
  // most 0.1 s), and the picture. While paused it only takes events, waiting up to a second for one
  // when `mayWait`. False once the game has ended; then call Finish(). A host that owns the loop (the
  // browser's) calls it once a frame.
  bool RealTimeTurn(bool mayWait);
  // Quits the game as closing the window does: the quit moment runs and the saves are written.
  void Finish();

  // The session's engine context.
  Engine& GetEngine() { return session_->GetEngine(); }
  // The window and its renderer.
  Window& GetWindow() { return *window_; }
  // The simulated store and advert screen.
  ChannelOverlay& Overlay() { return *overlay_; }
  // The sprite cache of the window's renderer.
  SpriteFactory& Sprites() { return *sprites_; }

  // Runs one frame: events, one engine step of `dt` (drawing the scene), the overlay, an asked-for
  // screenshot, the present. Returns false once the window was closed.
  bool Frame(float dt);
  // Asks for a screenshot of the next frame drawn.
  void ScreenshotNextFrame(std::filesystem::path file) { pendingShot_ = std::move(file); }
  // Puts a mouse event (SDL_MOUSEBUTTONDOWN, SDL_MOUSEMOTION or SDL_MOUSEBUTTONUP) at a renderer
  // pixel on the event queue, as the system would.
  void PushMouse(uint32_t type, Vec2 pixel);
  // Puts a key press on the event queue.
  void PushKey(SDL_Keycode key);
  // Puts typed text on the event queue, as the keyboard gives it (in pieces of at most 31 bytes).
  void PushText(const std::string& text);
  // Puts a window event (minimise, restore, focus) on the event queue.
  void PushWindowEvent(uint8_t event);
  // Where a target is on screen, in renderer pixels: an object's name or path ("NAME#i" for its i-th
  // active child), "x,y" in world units, "px:x,y" in window coordinates, or "overlay:accept|decline|close".
  std::optional<Vec2> TargetPixel(const std::string& target);
  // An object of the scene on screen by its path ("Board/WeaponFolder") or, without a "/", by its name
  // anywhere in it; nullptr when there is none.
  GameObject* FindOnScreen(const std::string& nameOrPath);
  // A renderer pixel in world units, through the letterboxed viewport and the camera.
  Vec2 PixelToWorld(Vec2 pixel);
  // A world point in renderer pixels.
  Vec2 WorldToPixel(Vec2 world);
  // Hides or shows the game at once, as minimising and restoring the window do: hiding runs the pause
  // moment (the saves are written) before it returns. The browser's page calls it when its tab is hidden.
  void SetHidden(bool hidden);
  // True while the game is paused (minimised or without focus).
  bool Paused() const { return paused_; }

  // Frame times measured by the benchmark: whole frames and the drawing alone, in milliseconds.
  struct Timings {
    std::vector<double> frame;
    std::vector<double> draw;
  };
  // The frame benchmark of the game this window plays: the empty window (clear and present) when
  // `withEmpty`, then the main scene idle, with a popup open, during play (a forge every half second) and,
  // on a fresh game, with 96 more pieces on the board; each drawn whole and then drawn with the picture
  // kept, `frames` frames after a warm-up. Prints a row for each under `title`.
  int Bench(int frames, const std::string& title, bool withEmpty);
  // Puts `pieces` more pieces on the weapon board (or a board of its own where none is shown), for the
  // benchmarks: the page's, which times its own frames, and Bench().
  void FillBoard(int pieces);

 private:
  void HandleEvent(const SDL_Event& event);
  void UpdatePause();
  void DrawScene();
  void Present();
  // Times `frames` frames after a warm-up, `act` called before each with the frame's number.
  Timings TimeFrames(int frames, const std::function<void(int)>& act);
  int RunRealTime();
  int RunScript();
  int RunRecorded();
  // Writes one input to the record, when one is kept.
  void Record(const char* kind, Vec2 at = {}, double away = 0.0);

  WindowOptions options_;
  std::unique_ptr<SdlLibrary> sdl_;
  std::unique_ptr<GameSession> session_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<TextRenderer> text_;
  std::unique_ptr<SpriteFactory> sprites_;
  std::unique_ptr<SceneRenderer> renderer_;
  std::unique_ptr<ChannelOverlay> overlay_;
  std::unique_ptr<SaveNotice> notice_;
  std::unique_ptr<SessionRecorder> recorder_;
  // The screen capture service the engine holds (answered at the present).
  SdlScreenCapture* capture_ = nullptr;
  uint64_t pausedAtTicks_ = 0;
  SdlAudio* audio_ = nullptr;  // owned by the engine as its audio service

  std::optional<std::filesystem::path> pendingShot_;
  int shotNumber_ = 0;
  bool quit_ = false;
  bool minimized_ = false;
  bool focusLost_ = false;
  bool paused_ = false;
  bool mouseHeld_ = false;
  bool mouseToOverlay_ = false;
  bool drawScene_ = true;
  double lastDrawMs_ = 0.0;
  std::uint64_t lastTick_ = 0;  // the performance counter at the last real-time turn
};

}  // namespace anvil
