#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include <SDL.h>

#include "platform/Math.h"

namespace anvil {

// Where the window stood and how big it was, as kept between runs.
struct WindowPlacement {
  int x = 0, y = 0, width = 0, height = 0;
};

// The game's portrait window with its renderer. The picture keeps the proportions of the camera's
// screen: the largest rectangle of those proportions is centred in the window (the viewport) and the
// rest is letterbox. The window's place and size are read from a small file at start and written back
// when it closes.
class Window {
 public:
  struct Settings {
    int width = 540;
    int height = 1170;
    bool software = false;  // the software renderer (benchmarks, virtual displays)
    bool vsync = true;
    std::filesystem::path placementFile;  // empty: nothing remembered
    std::string title = "Anvil";
  };

  // Opens the window; throws std::runtime_error when the window or its renderer cannot be made.
  explicit Window(const Settings& settings);
  // Writes the placement and closes the window.
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The SDL window.
  SDL_Window* Handle() const { return window_; }
  // The renderer drawing into it.
  SDL_Renderer* Renderer() const { return renderer_; }
  // True when presenting waits for the display (no frame limiter needed).
  bool VSync() const { return vsync_; }

  // Recomputes the viewport for a picture of the given proportions (the camera's screen size).
  void Layout(int aspectWidth, int aspectHeight);
  // The letterboxed picture in renderer pixels; empty when the window has no area.
  SDL_Rect Viewport() const { return viewport_; }
  // Renderer pixels per window coordinate (above 1 on high-density displays).
  float PixelDensity() const;
  // A window coordinate (mouse events) in renderer pixels, and back.
  Vec2 WindowToRenderer(Vec2 p) const;
  Vec2 RendererToWindow(Vec2 p) const;

  // Keeps the placement up to date from a window event (moves and resizes of a normal window).
  void OnWindowEvent(const SDL_WindowEvent& event);
  // Writes the placement file now.
  void SavePlacement() const;
  // Reads a placement file; nothing when it is missing or unreadable.
  static std::optional<WindowPlacement> LoadPlacement(const std::filesystem::path& file);
  // The smallest window a saved placement may give: a quarter of the default size each way. A smaller
  // one (a window dragged down to a dot) would leave the game nothing to show and a script nothing to
  // touch, so it is neither saved nor used.
  static constexpr int MIN_PLACED_WIDTH = 135;
  static constexpr int MIN_PLACED_HEIGHT = 292;

  // Reads the viewport's pixels back from the renderer (before the present) and writes them as a PNG.
  bool Screenshot(const std::filesystem::path& file) const;

 private:
  void RememberPlacement();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool vsync_ = false;
  std::filesystem::path placementFile_;
  WindowPlacement placement_;
  SDL_Rect viewport_{0, 0, 0, 0};
  int aspectWidth_ = 1080, aspectHeight_ = 2340;
};

}  // namespace anvil
