/*
 * Checks that captures asked for ahead of time are answered by a later Take. Callbacks queue up in
 * the capture object, and one Take reads the renderer, encodes a JPEG and hands it to both of them
 * before it returns. The two-coloured picture then shows, once decoded, whether size, sides and
 * channel order survived.
 */
#include "app/window/SdlScreenCapture.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

namespace anvil {
namespace {

// A software renderer over a plain surface, half red and half blue: a screen with no display.
class CaptureTarget {
 public:
  CaptureTarget() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 80, 40, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    SDL_SetRenderDrawColor(renderer_, 255, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 255, 255);
    const SDL_Rect right{40, 0, 40, 40};
    SDL_RenderFillRect(renderer_, &right);
  }
  ~CaptureTarget() {
    // The software renderer draws into the surface, so it goes first.
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  SDL_Renderer* Renderer() const { return renderer_; }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

TEST(ScreenCaptureTest, EveryRequestOfAFrameGetsTheDrawnScreenAsOneJpeg) {
  CaptureTarget target;
  SdlScreenCapture capture;
  std::vector<std::vector<std::uint8_t>> got;
  capture.Capture([&](std::vector<std::uint8_t> jpeg) { got.push_back(std::move(jpeg)); });
  capture.Capture([&](std::vector<std::uint8_t> jpeg) { got.push_back(std::move(jpeg)); });
  EXPECT_TRUE(capture.Pending());
  capture.Take(target.Renderer(), SDL_Rect{0, 0, 80, 40});
  EXPECT_FALSE(capture.Pending());
  // Both callbacks write to the local vector, so they must have run by now, inside Take.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], got[1]);
  ASSERT_GT(got[0].size(), 4u);
  EXPECT_EQ(got[0][0], 0xFF);
  EXPECT_EQ(got[0][1], 0xD8);  // a JPEG start marker

  SDL_RWops* in = SDL_RWFromConstMem(got[0].data(), static_cast<int>(got[0].size()));
  // The 1 lets the loader close the stream. The stream only points at the bytes of got[0], which
  // must outlive the load.
  SDL_Surface* decoded = IMG_Load_RW(in, 1);
  ASSERT_NE(decoded, nullptr) << IMG_GetError();
  EXPECT_EQ(decoded->w, 80);
  EXPECT_EQ(decoded->h, 40);
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGB24, 0);
  auto pixel = [&](int x, int y) { return static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch + 3 * x; };
  // JPEG is lossy, so colours are held to bounds, sampled 30 pixels away from the edge at x = 40.
  EXPECT_GT(pixel(10, 20)[0], 200);  // red on the left
  EXPECT_LT(pixel(10, 20)[2], 60);
  EXPECT_GT(pixel(70, 20)[2], 200);  // blue on the right
  EXPECT_LT(pixel(70, 20)[0], 60);
  SDL_FreeSurface(rgb);
  SDL_FreeSurface(decoded);
}

TEST(ScreenCaptureTest, NothingToReadGivesAnEmptyPicture) {
  CaptureTarget target;
  EXPECT_TRUE(SdlScreenCapture::EncodeJpeg(target.Renderer(), SDL_Rect{0, 0, 0, 0}).empty());
}

}  // namespace
}  // namespace anvil
