/*
 * Opens the window and its renderer, fits the picture into it, converts between window and
 * renderer coordinates and saves screenshots. The constructor reads the saved placement, makes the
 * window and then a renderer, falling back to SDL's software one, and finishes with a first
 * layout. From then on window events refresh two pieces of state: the placement, which the
 * destructor writes to the file, and the viewport, which drawing and screenshots go by. The
 * viewport depends on the renderer's output size, so a renderer must exist before any layout.
 */
#include "app/window/Window.h"

#include <SDL_image.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "platform/AtomicFile.h"
#include "platform/Log.h"

namespace anvil {

std::optional<WindowPlacement> Window::LoadPlacement(const std::filesystem::path& file) {
  // A few numbers: a file of another kind or size in its place is ignored, never waited on.
  FileRead read = ReadWholeFile(file, 4096);
  if (!read.status) return std::nullopt;
  std::istringstream in(read.bytes);
  WindowPlacement p;
  // Reads the numbers in the order SavePlacement writes them; anything after the fourth is not
  // looked at.
  if (!(in >> p.x >> p.y >> p.width >> p.height)) return std::nullopt;
  // Both limits are inclusive: 135x292 and 16384x16384 pass. The position is not judged here,
  // because only the constructor compares it with the displays.
  if (p.width < MIN_PLACED_WIDTH || p.height < MIN_PLACED_HEIGHT || p.width > 16384 || p.height > 16384) {
    Log::Warning("the saved window of " + std::to_string(p.width) + "x" + std::to_string(p.height) +
                 " is too small or too large to use; the window opens at its own size");
    return std::nullopt;
  }
  return p;
}

Window::Window(const Settings& settings) : placementFile_(settings.placementFile) {
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  int w = std::max(settings.width, 1), h = std::max(settings.height, 1);
  if (!placementFile_.empty()) {
    if (auto saved = LoadPlacement(placementFile_)) {
      w = saved->width;
      h = saved->height;
      // Only a place on one of today's displays is used; otherwise the window is centred.
      const SDL_Point corner{saved->x + 20, saved->y + 20};
      // The tested point lies 20 pixels inside the corner, so a sliver at the edge does not count.
      // On a single 1920x1080 display at 0,0, a window saved at 1900,100 gives the point 1920,120,
      // which is just outside, and the window is centred. The saved size is kept either way.
      for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&corner, &bounds)) {
          x = saved->x;
          y = saved->y;
        }
      }
    }
  }
  window_ = SDL_CreateWindow(settings.title.c_str(), x, y, w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(window_, 1, 1);
  // The software renderer presents through the window's own surface (shared memory on X11), not through
  // an OpenGL texture, which would load a whole GL stack for nothing.
  if (settings.software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  Uint32 flags = settings.software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
  if (!settings.software && settings.vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
  renderer_ = SDL_CreateRenderer(window_, -1, flags);
  if (!renderer_ && !settings.software) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    // The destructor does not run when a constructor throws, so the window has to be destroyed by
    // hand here.
    SDL_DestroyWindow(window_);
    throw std::runtime_error(std::string("cannot make a renderer: ") + SDL_GetError());
  }
  SDL_RendererInfo info;
  // Matches names that begin with "opengl", so "opengles2" counts too. After the fallback above
  // the name is SDL's software renderer and this block is skipped.
  if (!settings.software && SDL_GetRendererInfo(renderer_, &info) == 0 && info.name && std::string(info.name).rfind("opengl", 0) == 0) {
    // OpenGL drawn by the processor (a virtual display, no graphics card) costs more than SDL's own
    // software renderer: use that instead.
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    // Copied into a string because the text belongs to the GL context, which goes away with the
    // renderer below, while the log line still needs it.
    const std::string gl = name ? reinterpret_cast<const char*>(name) : "";
    if (gl.find("llvmpipe") != std::string::npos || gl.find("softpipe") != std::string::npos ||
        gl.find("Software") != std::string::npos) {
      SDL_DestroyRenderer(renderer_);
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
      if (!renderer_) {
        SDL_DestroyWindow(window_);
        throw std::runtime_error(std::string("cannot make a renderer: ") + SDL_GetError());
      }
      Log::Info("OpenGL runs in software here (" + gl + "): using the software renderer");
    }
  }
  // Asks the renderer actually in use rather than the settings, since a fallback is made without
  // asking for vsync.
  if (SDL_GetRendererInfo(renderer_, &info) == 0) vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  RememberPlacement();
  Layout(aspectWidth_, aspectHeight_);
}

Window::~Window() {
  // Writes the last remembered placement, not the present one, so closing a maximized window still
  // keeps its normal size.
  SavePlacement();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

void Window::RememberPlacement() {
  const Uint32 flags = SDL_GetWindowFlags(window_);
  // In these states position and size are not those of the normal window, so the earlier values
  // stay.
  if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) return;
  SDL_GetWindowPosition(window_, &placement_.x, &placement_.y);
  SDL_GetWindowSize(window_, &placement_.width, &placement_.height);
}

void Window::OnWindowEvent(const SDL_WindowEvent& event) {
  if (event.event == SDL_WINDOWEVENT_MOVED || event.event == SDL_WINDOWEVENT_SIZE_CHANGED) RememberPlacement();
  if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.event == SDL_WINDOWEVENT_RESTORED ||
      event.event == SDL_WINDOWEVENT_MAXIMIZED) {
    Layout(aspectWidth_, aspectHeight_);
  }
}

void Window::SavePlacement() const {
  // Returning here leaves an earlier placement file as it was.
  if (placementFile_.empty() || placement_.width < MIN_PLACED_WIDTH || placement_.height < MIN_PLACED_HEIGHT) return;
  const std::string text = std::to_string(placement_.x) + ' ' + std::to_string(placement_.y) + ' ' +
                           std::to_string(placement_.width) + ' ' + std::to_string(placement_.height) + '\n';
  AtomicWriter writer;
  if (IoStatus s = writer.Replace(placementFile_, text); !s.ok()) {
    Log::Warning("the window placement was not saved: " + s.message);
  }
}

void Window::Layout(int aspectWidth, int aspectHeight) {
  // At least 1, because both proportions serve as divisors below.
  aspectWidth_ = std::max(aspectWidth, 1);
  aspectHeight_ = std::max(aspectHeight, 1);
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  if (ow <= 0 || oh <= 0) {
    viewport_ = {0, 0, 0, 0};
    return;
  }
  // The largest rectangle of the picture's proportions that fits, centred.
  int w = ow, h = static_cast<int>(static_cast<long long>(ow) * aspectHeight_ / aspectWidth_);
  if (h > oh) {
    h = oh;
    w = static_cast<int>(static_cast<long long>(oh) * aspectWidth_ / aspectHeight_);
  }
  // With proportions 1080x2340 and an output of 1920x1080, the full width would need a height of
  // 4160, so the height becomes 1080 and the width 498, placed at 711,0.
  viewport_ = {(ow - w) / 2, (oh - h) / 2, w, h};
}

float Window::PixelDensity() const {
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  // Only the widths are compared: 540 window units over 1080 pixels give 2. The result is above
  // zero in every case, which RendererToWindow needs for its division.
  return ww > 0 && ow > 0 ? static_cast<float>(ow) / static_cast<float>(ww) : 1.0f;
}

// The result counts from the window's corner, letterbox included; a place within the picture still
// needs the viewport's x and y subtracted.
Vec2 Window::WindowToRenderer(Vec2 p) const { return p * PixelDensity(); }

Vec2 Window::RendererToWindow(Vec2 p) const {
  const float d = PixelDensity();
  return {p.x / d, p.y / d};
}

bool Window::Screenshot(const std::filesystem::path& file) const {
  if (viewport_.w <= 0 || viewport_.h <= 0) return false;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, viewport_.w, viewport_.h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return false;
  bool ok = SDL_RenderReadPixels(renderer_, &viewport_, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch) == 0;
  if (ok) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // Read-back pixels carry whatever alpha the target holds; the picture is opaque.
    auto* px = static_cast<uint32_t*>(surface->pixels);
    // Alpha is the top byte of an ARGB8888 value, so 0x00123456 becomes 0xff123456. Pitch is in
    // bytes and a pixel takes four, hence the division.
    for (int i = 0; i < surface->h * surface->pitch / 4; ++i) px[i] |= 0xff000000u;
    ok = IMG_SavePNG(surface, file.string().c_str()) == 0;
  }
  // A folder that could not be created shows up here as well, through the failed PNG write, as its
  // own error code is not read.
  if (!ok) Log::Warning("screenshot " + file.string() + " not written: " + SDL_GetError());
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace anvil
