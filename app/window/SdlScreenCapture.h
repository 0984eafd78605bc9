#pragma once
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ScreenCapture.h"

namespace anvil {

// The window's screen capture: requests wait for the end of the frame, when the window reads the drawn
// pixels back (before the present) and encodes them once as JPEG for every request of that frame.
class SdlScreenCapture final : public IScreenCapture {
 public:
  void Capture(std::function<void(std::vector<std::uint8_t> jpeg)> done) override { pending_.push_back(std::move(done)); }
  // True when a request waits for this frame's picture.
  bool Pending() const { return !pending_.empty(); }
  // Answers every waiting request with `area` of what `renderer` has drawn.
  void Take(SDL_Renderer* renderer, const SDL_Rect& area);
  // `area` of what `renderer` has drawn as JPEG bytes (quality 75, the usual encoder default); empty when
  // the pixels cannot be read or encoded.
  static std::vector<std::uint8_t> EncodeJpeg(SDL_Renderer* renderer, const SDL_Rect& area);

 private:
  std::vector<std::function<void(std::vector<std::uint8_t>)>> pending_;
};

}  // namespace anvil
