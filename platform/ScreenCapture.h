#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace anvil {

// The screen capture service, held by the engine as `engine.Service<IScreenCapture>()` where there is a
// screen (the window); a headless driver has none. A capture is the whole screen as drawn at the end of the
// frame it is asked in, as JPEG bytes.
class IScreenCapture {
 public:
  virtual ~IScreenCapture() = default;
  // Asks for the screen at the end of this frame; `done` runs on the game thread with the JPEG bytes (empty
  // when the picture could not be read or encoded).
  virtual void Capture(std::function<void(std::vector<std::uint8_t> jpeg)> done) = 0;
};

}  // namespace anvil
