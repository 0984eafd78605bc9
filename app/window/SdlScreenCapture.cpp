/*
 * Turns the pixels of a renderer area into JPEG bytes through a memory stream and hands them to
 * the waiting requests. Reading and encoding share one surface; a failure at either step is logged
 * and gives an empty result.
 */
#include "app/window/SdlScreenCapture.h"

#include <SDL_image.h>

#include "platform/Log.h"

namespace anvil {
namespace {

constexpr int kJpegQuality = 75;

// An SDL stream that appends what is written to a byte vector.
SDL_RWops* VectorWriter(std::vector<std::uint8_t>& out) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &out;
  // Size and seek report failure: the stream can be written from start to end and nothing else.
  rw->size = [](SDL_RWops*) -> Sint64 { return -1; };
  rw->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(self->hidden.unknown.data1);
    const auto* from = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), from, from + size * count);
    // SDL counts written objects, not bytes.
    return count;
  };
  rw->close = [](SDL_RWops* self) -> int {
    SDL_FreeRW(self);
    return 0;
  };
  return rw;
}

}  // namespace

std::vector<std::uint8_t> SdlScreenCapture::EncodeJpeg(SDL_Renderer* renderer, const SDL_Rect& area) {
  std::vector<std::uint8_t> jpeg;
  if (area.w <= 0 || area.h <= 0) return jpeg;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 24, SDL_PIXELFORMAT_RGB24);
  if (!surface) return jpeg;
  bool ok = SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_RGB24, surface->pixels, surface->pitch) == 0;
  if (ok) {
    SDL_RWops* out = VectorWriter(jpeg);
    // The 1 makes the encoder close the stream, which frees it in the close function above.
    ok = out && IMG_SaveJPG_RW(surface, out, 1, kJpegQuality) == 0;
  }
  if (!ok) {
    Log::Warning(std::string("the screen capture was not made: ") + SDL_GetError());
    jpeg.clear();
  }
  SDL_FreeSurface(surface);
  return jpeg;
}

void SdlScreenCapture::Take(SDL_Renderer* renderer, const SDL_Rect& area) {
  if (pending_.empty()) return;
  const std::vector<std::uint8_t> jpeg = EncodeJpeg(renderer, area);
  // The list is taken out before the calls, so a callback that asks for another capture waits for
  // the next Take instead of changing the list being walked.
  auto waiting = std::move(pending_);
  pending_.clear();
  for (auto& done : waiting) {
    if (done) done(jpeg);
  }
}

}  // namespace anvil
