/*
 * Runs a game session in an SDL window: SDL events become touches and pauses of the engine, and
 * each step is drawn and shown. Run picks the loop (script, recorded game or live play), while a
 * host with a loop of its own calls Frame or RealTimeTurn, and Finish at the end. A turn drains
 * the events, steps the engine, whose draw hook calls DrawScene, and then Present lays the overlay
 * on top and shows the picture. Touches, pauses and answers also go to Record, stamped with the
 * engine's frame number, which is why the recorded loop uses fixed steps.
 */
#include "app/window/GameWindow.h"

#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "app/window/ChannelOverlay.h"
#include "app/window/SaveNotice.h"
#include "app/session/SessionRecord.h"
#include "platform/NetworkReachability.h"
#include "app/window/SceneRenderer.h"
#include "app/window/ScriptPlayer.h"
#include "app/window/ScriptPopups.h"
#include "app/window/SdlAudio.h"
#include "app/window/SdlClipboard.h"
#include "app/window/SdlDesktop.h"
#include "app/window/SdlScreenCapture.h"
#include "app/window/SpriteFactory.h"
#include "platform/PictureCache.h"
#include "app/window/TextRenderer.h"
#include "app/window/Window.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/CircleCollider.h"
#include "platform/Clipboard.h"
#include "platform/Log.h"
#include "platform/SaveFileStore.h"
#include "platform/RectTransform.h"
#include "platform/SpriteRenderer.h"
#include "platform/UiInputField.h"

namespace anvil {
namespace {

// The entry box that has the keyboard focus, if any.
InputField* FocusedField(Engine& engine) {
  // Searched afresh on each call, so no pointer is kept to a box that may be gone by the next
  // event.
  for (Component* component : engine.LiveComponents()) {
    if (auto* field = ComponentCast<InputField>(component); field && field->Focused()) return field;
  }
  return nullptr;
}


// A steady clock, so a change of the system's time cannot disturb a measurement. Only the
// difference of two calls means anything.
double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr SDL_Color kLetterbox{10, 10, 14, 255};

}  // namespace

SdlLibrary::SdlLibrary(bool fallbackOffscreen) {
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Touches arrive as mouse events as well, which is why HandleEvent deals with the mouse only.
  // Hints like these are set before SDL_Init so that it starts with them.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    // Kept because the second attempt replaces SDL's error text; if both fail, the reason the real
    // display did not start is the one reported.
    const std::string first = SDL_GetError();
    if (!fallbackOffscreen) throw std::runtime_error("cannot start the video system: " + first);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      throw std::runtime_error("cannot start the video system: " + first);
    }
    Log::Info("no display: drawing off screen");
  }
  // IMG_Init returns the set of formats that are ready, so the PNG bit is tested. Missing support
  // is only a warning, and the window still opens.
  if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) Log::Warning(std::string("PNG support did not start: ") + IMG_GetError());
}

SdlLibrary::~SdlLibrary() {
  IMG_Quit();
  SDL_Quit();
}

// The order matters: SDL starts first, the session's options are settled before the recorder's
// header and the session are made from them, and the window's layout needs the session's camera.
// The services and the draw hook are in place before Start, so that the game finds them from its
// first moment.
GameWindow::GameWindow(WindowOptions options) : options_(std::move(options)) {
  // Only the benchmark may draw off screen; for other uses a missing display is an error.
  sdl_ = std::make_unique<SdlLibrary>(options_.benchFrames > 0);
  if (options_.session.deviceLanguage.empty()) options_.session.deviceLanguage = DesktopLanguage();
  if (!options_.record.empty()) {
    // A recorded game runs on the fixed step and a clock that moves with it, from a start the record keeps,
    // so that a replay meets every input at the same moment of the game.
    options_.session.fixedClock = true;
    // Fixed once here, so that the header of the record and the session share the same start.
    if (!options_.session.now) options_.session.now = SystemClock().Now();
    // The state of this machine's network is settled now and recorded as on or off, as a replay
    // may run where the answer differs.
    if (options_.session.network == "desktop") options_.session.network = DesktopReachability().Reachable() ? "on" : "off";
    recorder_ = std::make_unique<SessionRecorder>(options_.record, MakeRecordHeader("anvil", options_.session, false));
  }
  session_ = std::make_unique<GameSession>(options_.session);
  Engine& engine = session_->GetEngine();

  Window::Settings settings;
  settings.width = options_.width;
  settings.height = options_.height;
  settings.software = options_.software;
  // Scripts and the benchmark do not wait for the display, which would slow the one and distort
  // the times of the other.
  settings.vsync = options_.script.empty() && options_.benchFrames == 0;
  if (options_.benchFrames == 0) settings.placementFile = options_.session.saveDir / "Window.txt";
  window_ = std::make_unique<Window>(settings);
  const Camera& camera = Camera::Of(engine);
  window_->Layout(camera.ScreenWidth(), camera.ScreenHeight());

  text_ = std::make_unique<TextRenderer>(options_.fontPath.string());
  sprites_ = std::make_unique<SpriteFactory>(window_->Renderer(), *text_, options_.session.tablesDir / "sprites");
  sprites_->SetPictureCache(engine.Service<PictureCache>());
  auto capture = std::make_unique<SdlScreenCapture>();
  // The engine takes over the object; this plain pointer lets Present serve a capture and holds
  // only while the engine keeps the service. audio_ below works the same way.
  capture_ = capture.get();
  engine.SetService<IScreenCapture>(std::move(capture));
  renderer_ = std::make_unique<SceneRenderer>(window_->Renderer(), *sprites_, *text_);
  renderer_->SetBackdrop("backdrop");
  renderer_->SetCache(true, SDL_GetWindowPixelFormat(window_->Handle()));
  overlay_ = std::make_unique<ChannelOverlay>(engine, window_->Renderer(), *sprites_, *text_);
  notice_ = std::make_unique<SaveNotice>(window_->Renderer(), *text_);
  overlay_->SetAnswerListener([this](const char* answer) { Record(answer); });

  if (!options_.mute) {
    auto audio = std::make_unique<SdlAudio>(true);
    audio_ = audio.get();
    engine.SetService<IAudio>(std::move(audio));
  }
  engine.SetService<IClipboard>(std::make_unique<SdlClipboard>());
  // A script plays without opening the browser; the addresses it asked for are only logged.
  if (options_.script.empty() && options_.benchFrames == 0) engine.SetService<IAddressOpener>(std::make_unique<SdlAddressOpener>());
  engine.SetDrawHook([this] { DrawScene(); });
  session_->Start();
}

GameWindow::~GameWindow() {
  // The hook captures this window. It is cleared before the members go, so that nothing the engine
  // does while it is torn down draws with a destroyed renderer.
  if (session_) session_->GetEngine().SetDrawHook({});
}

// Reached through the engine's draw hook during a step, and called directly while the game is
// paused and no step runs. drawScene_ is off in the catch-up steps of a long frame, whose pictures
// nobody would see.
void GameWindow::DrawScene() {
  if (!drawScene_) return;
  const double t0 = NowMs();
  SDL_Renderer* r = window_->Renderer();
  const SDL_Rect viewport = window_->Viewport();
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(r, &ow, &oh);
  // The letterbox bars only when there are some: the scene fills its viewport itself.
  if (viewport.w < ow || viewport.h < oh) {
    SDL_SetRenderDrawColor(r, kLetterbox.r, kLetterbox.g, kLetterbox.b, kLetterbox.a);
    SDL_RenderClear(r);
  }
  if (viewport.w > 0 && viewport.h > 0) renderer_->Draw(GetEngine(), viewport);
  // The renderer queues its work; flushing here makes the drawing happen (and be timed) before the present.
  SDL_RenderFlush(r);
  // TimeFrames reads this as the draw time, so it leaves out the overlay and the present.
  lastDrawMs_ = NowMs() - t0;
}

// The order decides what a picture holds. The overlay and the notice are drawn before the
// screenshot and the game's own capture, so both include them, and both come before
// SDL_RenderPresent, after which the contents of the back buffer can no longer be relied on.
void GameWindow::Present() {
  overlay_->Draw(window_->Viewport());
  if (const auto* store = GetEngine().Service<SaveFileStore>()) notice_->Draw(store->LastWrite().error, window_->Viewport());
  if (pendingShot_) {
    window_->Screenshot(*pendingShot_);
    pendingShot_.reset();
  }
  if (capture_ && capture_->Pending()) capture_->Take(window_->Renderer(), window_->Viewport());
  SDL_RenderPresent(window_->Renderer());
}

// Takes off the letterbox offset, scales to the camera's screen and lets the camera do the rest.
// With a viewport 400 wide that starts at x 100 and a camera screen 800 wide, pixel 300 becomes
// (300 - 100) * 800 / 400 = 400.
Vec2 GameWindow::PixelToWorld(Vec2 pixel) {
  const Camera& camera = Camera::Of(GetEngine());
  const SDL_Rect vp = window_->Viewport();
  // A viewport without a size would mean a division by zero.
  if (vp.w <= 0 || vp.h <= 0) return camera.Center();
  const float sx = (pixel.x - static_cast<float>(vp.x)) * static_cast<float>(camera.ScreenWidth()) / static_cast<float>(vp.w);
  const float sy = (pixel.y - static_cast<float>(vp.y)) * static_cast<float>(camera.ScreenHeight()) / static_cast<float>(vp.h);
  return camera.ScreenToWorld({sx, sy});
}

// The reverse of PixelToWorld: in the same example screen x 400 becomes 100 + 400 * 400 / 800 =
// 300.
Vec2 GameWindow::WorldToPixel(Vec2 world) {
  const Camera& camera = Camera::Of(GetEngine());
  const SDL_Rect vp = window_->Viewport();
  const Vec2 s = camera.WorldToScreen(world);
  return {static_cast<float>(vp.x) + s.x * static_cast<float>(vp.w) / static_cast<float>(camera.ScreenWidth()),
          static_cast<float>(vp.y) + s.y * static_cast<float>(vp.h) / static_cast<float>(camera.ScreenHeight())};
}

// Callers change minimized_ or focusLost_ and then call this. It acts only when the combined state
// changes, so minimising a window that has already lost the focus does not pause a second time.
void GameWindow::UpdatePause() {
  const bool want = minimized_ || focusLost_;
  if (want == paused_) return;
  paused_ = want;
  // The release may go to another window, so a held touch ends here, where it last was. That
  // happens before the pause is recorded, and clearing mouseHeld_ makes a late button-up count for
  // nothing.
  if (paused_ && mouseHeld_) {
    const Vec2 at = GetEngine().Touch().Position();
    GetEngine().Touch().Up(at);
    Record("up", at);
    mouseHeld_ = false;
  }
  if (paused_) {
    pausedAtTicks_ = SDL_GetTicks64();
    Record("pause");
  } else {
    // Played live, the time spent in the background passes on the game's clock, as on a phone; a script
    // keeps its clock to the frames.
    double away = 0.0;
    // With 12000 ticks in the background the clock moves on 12 seconds, and the same 12.0 goes
    // into the record with the resume, so that a replay can make the same jump.
    if (recorder_ && options_.script.empty() && session_->Clock()) {
      away = static_cast<double>(SDL_GetTicks64() - pausedAtTicks_) / 1000.0;
      session_->Clock()->Advance(away);
    }
    Record("resume", {}, away);
  }
  GetEngine().SetPaused(paused_);
  if (audio_) audio_->SetPaused(paused_);
}

// Shares the flag of a minimised window, so a hidden page pauses and resumes in the same way.
void GameWindow::SetHidden(bool hidden) {
  minimized_ = hidden;
  UpdatePause();
}

void GameWindow::HandleEvent(const SDL_Event& event) {
  Engine& engine = GetEngine();
  switch (event.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT: {
      window_->OnWindowEvent(event.window);
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
        case SDL_WINDOWEVENT_MINIMIZED: minimized_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: minimized_ = false; break;
        // A scripted run is driven by its own events; the desktop's focus does not pause it.
        case SDL_WINDOWEVENT_FOCUS_LOST: focusLost_ = options_.script.empty() || event.window.windowID == 0; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focusLost_ = false; break;
        // While paused, RealTimeTurn draws nothing, so an uncovered window is painted again here.
        case SDL_WINDOWEVENT_EXPOSED:
          if (paused_) {
            DrawScene();
            Present();
          }
          break;
        default: break;
      }
      // Runs after the flags above are set, and does nothing for window events that changed
      // neither.
      UpdatePause();
      break;
    }
    case SDL_MOUSEBUTTONDOWN: {
      if (event.button.button != SDL_BUTTON_LEFT || paused_) break;
      const Vec2 pixel = window_->WindowToRenderer({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
      // The overlay takes the whole press. mouseHeld_ stays false, so the motion and release that
      // follow do not reach the game either; an answer is recorded through the listener set in the
      // constructor.
      if (overlay_->Shown()) {
        overlay_->Click(pixel);
        break;
      }
      const SDL_Rect vp = window_->Viewport();
      const SDL_Point p{static_cast<int>(pixel.x), static_cast<int>(pixel.y)};
      // A press on the letterbox bars is no touch. A drag that began inside may leave the
      // viewport, since motion and release are not tested.
      if (!SDL_PointInRect(&p, &vp)) break;
      const Vec2 world = PixelToWorld(pixel);
      engine.Touch().Down(world);
      // Recorded in world units, so the record does not depend on the size of the window it was
      // played in.
      Record("down", world);
      mouseHeld_ = true;
      break;
    }
    case SDL_MOUSEMOTION: {
      if (!mouseHeld_) break;
      const Vec2 pixel = window_->WindowToRenderer({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
      const Vec2 world = PixelToWorld(pixel);
      engine.Touch().Move(world);
      Record("move", world);
      break;
    }
    case SDL_MOUSEBUTTONUP: {
      if (event.button.button != SDL_BUTTON_LEFT || !mouseHeld_) break;
      const Vec2 pixel = window_->WindowToRenderer({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
      const Vec2 world = PixelToWorld(pixel);
      engine.Touch().Up(world);
      Record("up", world);
      mouseHeld_ = false;
      break;
    }
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // The kept picture is gone with the render targets.
      renderer_->ForgetPicture();
      break;
    case SDL_TEXTINPUT:
      if (InputField* field = FocusedField(engine)) field->Append(event.text.text);
      break;
    case SDL_KEYDOWN: {
      const SDL_Keycode key = event.key.keysym.sym;
      if (key == SDLK_BACKSPACE) {
        if (InputField* field = FocusedField(engine)) field->Backspace();
        break;
      }
      if (key == SDLK_RETURN) {
        if (InputField* field = FocusedField(engine)) field->SetFocused(false);
        break;
      }
      // Stands below Backspace on purpose: holding that key goes on deleting, while a held Escape
      // goes back once.
      if (event.key.repeat) break;
      if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
        // The overlay is asked first; the game sees the key, and the record keeps it, only when
        // the overlay did not take it.
        if (!overlay_->Back()) {
          engine.Touch().Back();
          Record("back");
        }
      } else if (key == SDLK_F12) {
        const std::filesystem::path dir = options_.screenshotDir.empty() ? options_.session.saveDir : options_.screenshotDir;
        ScreenshotNextFrame(dir / ("screenshot-" + std::to_string(++shotNumber_) + ".png"));
      }
      break;
    }
    default:
      break;
  }
}

// Queues an event like one from a real mouse, so it passes through the same checks in HandleEvent.
// The renderer pixel is turned into window coordinates because HandleEvent converts them back.
void GameWindow::PushMouse(uint32_t type, Vec2 pixel) {
  const Vec2 w = window_->RendererToWindow(pixel);
  SDL_Event e{};
  e.type = type;
  const Uint32 id = SDL_GetWindowID(window_->Handle());
  if (type == SDL_MOUSEMOTION) {
    e.motion.windowID = id;
    e.motion.x = static_cast<Sint32>(std::lround(w.x));
    e.motion.y = static_cast<Sint32>(std::lround(w.y));
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.windowID = id;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(std::lround(w.x));
    e.button.y = static_cast<Sint32>(std::lround(w.y));
  }
  SDL_PushEvent(&e);
}

// An SDL text event holds 32 bytes with the closing zero, so longer text goes out in pieces of at
// most 31 bytes: 40 plain letters make pieces of 31 and 9.
void GameWindow::PushText(const std::string& text) {
  const Uint32 id = SDL_GetWindowID(window_->Handle());
  for (std::size_t at = 0; at < text.size();) {
    // Pieces end on a character boundary.
    std::size_t length = std::min<std::size_t>(31, text.size() - at);
    while (length > 0 && at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) --length;
    // Only malformed UTF-8, a long row of continuation bytes, gets here. It is cut anywhere, as a
    // piece of length 0 would keep the loop from ever ending.
    if (length == 0) length = std::min<std::size_t>(31, text.size() - at);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = id;
    std::memcpy(e.text.text, text.data() + at, length);
    e.text.text[length] = '\0';
    SDL_PushEvent(&e);
    at += length;
  }
}

// The event is zeroed, so repeat is 0 and HandleEvent takes it as a fresh press. No key-up is
// sent, since HandleEvent does not act on one.
void GameWindow::PushKey(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = SDL_GetWindowID(window_->Handle());
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}

void GameWindow::PushWindowEvent(uint8_t event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(window_->Handle());
  e.window.event = event;
  SDL_PushEvent(&e);
}

// A slash marks a path; a bare name is looked for anywhere. Only the active scene is searched,
// whereas TargetPixel also tries the persistent scene for a path.
GameObject* GameWindow::FindOnScreen(const std::string& nameOrPath) {
  Scene* scene = GetEngine().ActiveScene();
  if (!scene) return nullptr;
  return nameOrPath.find('/') != std::string::npos ? scene->Find(nameOrPath) : scene->FindAnywhere(nameOrPath);
}

// Tries the forms in turn: "overlay:" and a button, "px:" and window coordinates, "x,y" in world
// units, and last an object's name or path with an optional "#" and index. Gives nothing when the
// target is missing or not active.
std::optional<Vec2> GameWindow::TargetPixel(const std::string& target) {
  if (target.rfind("overlay:", 0) == 0) {
    overlay_->Draw(window_->Viewport());  // lays the buttons out for the current viewport
    auto r = overlay_->ButtonRect(target.substr(8));
    if (!r) return std::nullopt;
    return Vec2{r->x + r->w / 2, r->y + r->h / 2};
  }
  float x = 0, y = 0;
  // Catches text after the second number: "3,4" reads two values and is a position, while "3,4a"
  // reads three and is taken as a name.
  char tail = 0;
  if (target.rfind("px:", 0) == 0 && std::sscanf(target.c_str() + 3, "%f,%f%c", &x, &y, &tail) == 2) {
    return window_->WindowToRenderer({x, y});
  }
  if (std::sscanf(target.c_str(), "%f,%f%c", &x, &y, &tail) == 2) return WorldToPixel({x, y});

  std::string name = target;
  int childIndex = -1;
  if (const size_t hash = target.rfind('#'); hash != std::string::npos) {
    name = target.substr(0, hash);
    childIndex = std::atoi(target.c_str() + hash + 1);
  }
  Engine& engine = GetEngine();
  GameObject* found = nullptr;
  if (name.find('/') != std::string::npos) {
    if (engine.ActiveScene()) found = engine.ActiveScene()->Find(name);
    if (!found) found = engine.PersistentScene().Find(name);
  } else {
    // Several objects may share a name; the first active one is taken.
    engine.ForEachObject([&](GameObject& o) {
      if (!found && o.Name() == name && o.ActiveInHierarchy()) found = &o;
    });
  }
  if (found && childIndex >= 0) {
    GameObject* child = nullptr;
    int seen = 0;
    for (size_t i = 0; i < found->ChildCount(); ++i) {
      // Inactive children are not counted: with children A, B (inactive) and C, "#1" is C. An
      // index past the last active child finds nothing.
      if (!found->Child(i).ActiveInHierarchy()) continue;
      if (seen++ == childIndex) {
        child = &found->Child(i);
        break;
      }
    }
    found = child;
  }
  if (!found || !found->ActiveInHierarchy()) return std::nullopt;
  Vec2 world = found->Position();
  // Aims at the centre of the rectangle or collider, as an object's own position may lie away from
  // the area it covers.
  if (const auto* rect = found->GetComponent<RectTransform>()) {
    world = rect->WorldRect().Center();
  } else if (const auto* collider = found->GetComponent<CircleCollider>()) {
    world = collider->WorldCenter();
  }
  return WorldToPixel(world);
}

// Plays one frame, with the events handled first so that an input counts in the same step. dt is
// used only when the session has no clock of its own. Returns false once the player has quit.
bool GameWindow::Frame(float dt) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
  if (quit_) return false;
  drawScene_ = true;
  if (!paused_) {
    if (session_->Clock()) {
      session_->Frames(1);
    } else {
      GetEngine().Step(dt);
    }
  } else {
    // No step runs while paused, so the draw hook stays silent and the scene is drawn from here.
    DrawScene();
  }
  Present();
  return !quit_;
}

// One turn of live play. With mayWait false it never sleeps, as a browser's loop must not be held
// up. False means that the game is over and the caller should go on to Finish.
bool GameWindow::RealTimeTurn(bool mayWait) {
  if (quit_) return false;
  // The first turn counts from now, so the time spent loading is not played.
  if (lastTick_ == 0) lastTick_ = SDL_GetPerformanceCounter();
  SDL_Event event;
  if (paused_) {
    // Minimised or in the background: sleep on the event queue where the caller may wait.
    if (mayWait ? SDL_WaitEventTimeout(&event, 1000) : SDL_PollEvent(&event)) {
      HandleEvent(event);
      while (SDL_PollEvent(&event)) HandleEvent(event);
    }
    // Kept up to date during the pause, or the first turn afterwards would take the whole time
    // away for one long frame.
    lastTick_ = SDL_GetPerformanceCounter();
    return !quit_;
  }
  while (SDL_PollEvent(&event)) HandleEvent(event);
  if (quit_) return false;
  // One of the events may just have paused the game; the next turn then takes the branch above.
  if (paused_) return true;
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  const Uint64 now = SDL_GetPerformanceCounter();
  // At most half a second is made up: after a stall of 3 seconds the game moves on by 0.5, and the
  // rest is dropped.
  double pending = std::min(static_cast<double>(now - lastTick_) / freq, 0.5);
  lastTick_ = now;
  // Real frame time in steps of at most 0.1 s; only the last step of a long frame draws.
  int steps = 0;
  // A frame of 0.25 s is played as 0.1, 0.1 and 0.05, and only the third step draws. At least one
  // step runs even when no time has passed, the 1e-9 absorbs rounding, and the fifth step, the
  // last allowed, draws in any case, so Present has a new picture.
  do {
    const double dt = std::min(pending, 0.1);
    drawScene_ = pending - dt <= 1e-9 || steps == 4;
    GetEngine().Step(static_cast<float>(dt));
    pending -= dt;
    ++steps;
  } while (pending > 1e-9 && steps < 5);
  if (GetEngine().ExitRequested()) return false;
  Present();
  return true;
}

int GameWindow::RunRealTime() {
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  for (;;) {
    const Uint64 start = SDL_GetPerformanceCounter();
    if (!RealTimeTurn(true)) break;
    // A paused turn has already slept on the event queue and needs no pacing.
    if (paused_) continue;
    // At most 60 frames a second, whether or not the present waits for the display (virtual displays
    // and some drivers claim to and do not).
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / freq;
    // The wait is cut to whole milliseconds: a turn that took 5 ms waits another 11.
    if (spent < 1.0 / 60.0) SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - spent) * 1000.0));
  }
  return 0;
}

// Advances the script, then plays one fixed step, with no waiting in between, so the outcome does
// not hang on the speed of the machine. Returns 3 when the script cannot be loaded or has failed.
int GameWindow::RunScript() {
  ScriptPlayer script(*this, options_.screenshotDir);
  if (!script.Load(options_.script)) return 3;
  while (!quit_) {
    if (!script.Advance()) break;
    if (!Frame(GameSession::STEP)) break;
    if (GetEngine().ExitRequested()) break;
  }
  return script.Failed() ? 3 : 0;
}

int GameWindow::RunRecorded() {
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  while (!quit_) {
    // No frame is played during a pause, so the engine's frame count stands still and the record
    // shows no gap. The loop wakes at least once a second.
    if (paused_) {
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, 1000)) {
        HandleEvent(event);
        while (SDL_PollEvent(&event)) HandleEvent(event);
      }
      continue;
    }
    // One fixed step a frame, paced to 60 a second: a slow frame slows the game rather than stretching a
    // step, so the record holds inputs and frame numbers only.
    const Uint64 start = SDL_GetPerformanceCounter();
    if (!Frame(GameSession::STEP)) break;
    if (GetEngine().ExitRequested()) break;
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / freq;
    if (spent < 1.0 / 60.0) SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - spent) * 1000.0));
  }
  return 0;
}

// Does nothing without a recorder, so callers need not ask. The frame is the engine's count at the
// time of the call, which places an event's input before the step that follows it.
void GameWindow::Record(const char* kind, Vec2 at, double away) {
  if (!recorder_) return;
  SessionInput input;
  input.frame = GetEngine().FrameCount();
  input.kind = kind;
  input.x = at.x;
  input.y = at.y;
  input.away = away;
  recorder_->Input(input);
}

// A script takes precedence over a recorder; with both, the script plays and its inputs are
// recorded on the way. Each loop ends in Finish.
int GameWindow::Run() {
  int status = 0;
  if (!options_.script.empty()) {
    status = RunScript();
  } else {
    status = recorder_ ? RunRecorded() : RunRealTime();
  }
  Finish();
  return status;
}

void GameWindow::Finish() {
  // Closing the window is quitting the game: the quit moment runs and the saves are written.
  Record("quit");
  // The game may already have quit by itself, and its quit moment must not run twice.
  if (!GetEngine().QuitCalled()) GetEngine().Quit();
  if (recorder_) recorder_->End(GetEngine().FrameCount());
}

void GameWindow::FillBoard(int pieces) {
  Engine& engine = GetEngine();
  Scene* scene = engine.ActiveScene();
  if (!scene) return;
  GameObject* folder = scene->Find("Board/WeaponFolder");
  // A scene without an active board gets a folder of its own, so that there is something to draw
  // in any scene.
  if (!folder || !folder->ActiveInHierarchy()) {
    folder = &scene->CreateObject("BenchBoard");
    folder->SetPosition({0.0f, -3.2f});
  }
  const Vec2 origin = folder->Position();
  for (int i = 0; i < pieces; ++i) {
    GameObject& piece = folder->CreateChild("BenchPiece" + std::to_string(i));
    // Rows of eight: piece 10 stands in column 2 of row 1, which is 1.65 left of the folder and
    // 3.2 above it.
    const int column = i % 8, row = i / 8;
    piece.SetPosition({origin.x - 3.85f + 1.1f * static_cast<float>(column), origin.y + 4.0f - 0.8f * static_cast<float>(row)});
    // 7 and 24 have no common factor, so 24 pieces in a row show 24 different sprites: 1, 8, 15
    // and so on.
    piece.AddComponent<SpriteRenderer>("weapon_" + std::to_string(1 + (i * 7) % 24), 5);
  }
}

// Frame time runs from the first event to the return of the present; draw time is what DrawScene
// measured. The warm-up frames are played but not kept, and act gets the number of each frame,
// warm-up included.
GameWindow::Timings GameWindow::TimeFrames(int frames, const std::function<void(int)>& act) {
  constexpr int kWarmUp = 60;
  Timings t;
  SDL_Renderer* r = window_->Renderer();
  for (int i = 0; i < kWarmUp + frames; ++i) {
    const double t0 = NowMs();
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
    // Comes after the events and before the step, so that a touch made by act counts in this
    // frame.
    act(i);
    drawScene_ = true;
    session_->Frames(1);
    overlay_->Draw(window_->Viewport());
    SDL_RenderPresent(r);
    const double t2 = NowMs();
    if (i >= kWarmUp) {
      t.frame.push_back(t2 - t0);
      t.draw.push_back(lastDrawMs_);
    }
  }
  return t;
}

int GameWindow::Bench(int frames, const std::string& title, bool withEmpty) {
  constexpr int kWarmUp = 60;
  // Picks a value that was really measured, by nearest rank: for 10 values the median is ceil(5) -
  // 1 = index 4, the fifth smallest. It sorts a copy, so the timings keep their order.
  auto percentile = [](std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t at = std::min(v.size() - 1, static_cast<size_t>(std::ceil(q * static_cast<double>(v.size()))) - (q > 0 ? 1 : 0));
    return v[at];
  };
  SDL_Renderer* r = window_->Renderer();
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(r, &info);
  const SDL_Rect vp = window_->Viewport();
  std::printf("anvil frame benchmark, %s: %dx%d viewport, renderer \"%s\", video driver \"%s\", %d frames after %d warm-up frames\n",
              title.c_str(), vp.w, vp.h, info.name ? info.name : "?", SDL_GetCurrentVideoDriver(), frames, kWarmUp);
  std::printf("%-40s %13s %10s %12s %9s %9s\n", "(milliseconds; core: at 60 a second)", "frame median", "frame p99",
              "draw median", "draw p99", "% core");
  // The last column is the share of one core at 60 frames a second: a median of 2 ms is 120 ms in
  // each second, or 12%.
  auto row = [&](const std::string& name, const Timings& t) {
    std::printf("%-40s %13.3f %10.3f %12.3f %9.3f %8.1f%%\n", name.c_str(), percentile(t.frame, 0.5), percentile(t.frame, 0.99),
                percentile(t.draw, 0.5), percentile(t.draw, 0.99), percentile(t.frame, 0.5) * 60.0 / 10.0);
  };
  // The floor for the other rows: what clearing and presenting cost with no game step at all.
  if (withEmpty) {
    Timings empty;
    for (int i = 0; i < kWarmUp + frames; ++i) {
      const double t0 = NowMs();
      SDL_Event event;
      while (SDL_PollEvent(&event)) HandleEvent(event);
      SDL_SetRenderDrawColor(r, kLetterbox.r, kLetterbox.g, kLetterbox.b, kLetterbox.a);
      SDL_RenderClear(r);
      SDL_RenderFlush(r);
      const double t1 = NowMs();
      SDL_RenderPresent(r);
      const double t2 = NowMs();
      if (i >= kWarmUp) {
        empty.frame.push_back(t2 - t0);
        empty.draw.push_back(t1 - t0);
      }
    }
    row("empty window (clear, present)", empty);
  }
  const Uint32 format = SDL_GetWindowPixelFormat(window_->Handle());
  // Each case drawn whole, then with the picture kept.
  auto both = [&](const std::string& name, const std::function<void(int)>& act) {
    renderer_->SetCache(false, format);
    row(name + ", drawn whole", TimeFrames(frames, act));
    renderer_->SetCache(true, format);
    row(name + ", kept", TimeFrames(frames, act));
  };
  const auto nothing = [](int) {};
  // The cases run one after another on the same game, so what one leaves behind is still there for
  // the next.
  both("idle", nothing);
  std::string error;
  if (!OpenScriptPopup(GetEngine(), "shop", 0, error)) std::fprintf(stderr, "anvil: no popup for the benchmark: %s\n", error.c_str());
  both("shop popup open", nothing);
  OpenScriptPopup(GetEngine(), "close", 0, error);
  // A forge every half second, as a player taps: the board fills and the strip fights on.
  const auto forge = [this](int i) {
    // Presses on frames 0, 30, 60 and so on and lets go one frame later, so each tap lasts one
    // step. It touches the engine directly, because the events of this frame have already been
    // drained.
    if (i % 30 == 0) {
      if (auto at = TargetPixel("MakeBtn")) GetEngine().Touch().Down(PixelToWorld(*at));
    } else if (i % 30 == 1) {
      GetEngine().Touch().Up(GetEngine().Touch().Position());
    }
  };
  both("forging every half second", forge);
  if (withEmpty) {
    // Comes last because the added pieces are not taken off again.
    FillBoard(96);
    both("96 more pieces on the board", nothing);
  }
  renderer_->SetCache(true, format);
  std::printf("%d elements drawn in the last frame; %zu textures (%.1f MB)\n", renderer_->DrawnCount(), sprites_->CachedCount(),
              static_cast<double>(sprites_->CachedBytes()) / (1024.0 * 1024.0));
  std::fflush(stdout);
  GetEngine().Quit();
  return 0;
}

}  // namespace anvil
