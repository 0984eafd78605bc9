/*
 * Raises payment and advert offers and checks the dialogs drawn for them, on an in-memory surface
 * with no window. A test has the SDK raise an offer, lets the overlay draw it, then clicks a
 * button's centre or goes back, and checks both what the SDK still holds and what the overlay
 * reports. The fixture loads an empty scene and initialises the SDK before it builds the overlay.
 * The overlay draws through the renderer and sprite factory that the fixture owns.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "app/window/ChannelOverlay.h"
#include "app/window/SpriteFactory.h"
#include "app/window/TextRenderer.h"
#include "platform/ChannelSdk.h"
#include "platform/DesktopChannelSdk.h"
#include "platform/Engine.h"
#include "tests/TestFolder.h"

#include <SDL_image.h>

namespace anvil {
namespace {

class ChannelOverlayTest : public ::testing::Test {
 protected:
  ChannelOverlayTest() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 270, 585, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    auto sdk = std::make_unique<DesktopChannelSdk>(engine_, "DesktopEntry", 1.0f);
    // The pointer is taken before the move below, since from then on engine_ owns the SDK.
    sdk_ = sdk.get();
    engine_.SetService<IChannelSdk>(std::move(sdk));
    engine_.RegisterScene("Empty", [](Scene&) {});
    engine_.LoadSceneNow("Empty");
    sdk_->Initialise("AdVedioCallBack", "PayCallback");
    sprites_ = std::make_unique<SpriteFactory>(renderer_, text_, std::filesystem::path{});
    overlay_ = std::make_unique<ChannelOverlay>(engine_, renderer_, *sprites_, text_);
  }
  ~ChannelOverlayTest() override {
    // Members are destroyed after this body, when the renderer is already gone, so whatever was
    // built on it is released here first.
    overlay_.reset();
    sprites_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  // Draws the overlay and clicks the centre of one of its buttons.
  bool ClickButton(const std::string& which) {
    overlay_->Draw(viewport_);
    auto r = overlay_->ButtonRect(which);
    // A button not on show gives false, the same as a click the overlay did not take.
    if (!r) return false;
    return overlay_->Click({r->x + r->w / 2, r->y + r->h / 2});
  }

  Engine engine_;
  DesktopChannelSdk* sdk_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  TextRenderer text_;
  std::unique_ptr<SpriteFactory> sprites_;
  std::unique_ptr<ChannelOverlay> overlay_;
  SDL_Rect viewport_{0, 0, 270, 585};
};

TEST_F(ChannelOverlayTest, APaymentWaitsForThePlayerAndAcceptAnswersIt) {
  EXPECT_FALSE(overlay_->Shown());
  EXPECT_FALSE(overlay_->Click({135, 290}));  // nothing open: the game gets the click
  sdk_->ChargeProduct("jf0001");
  ASSERT_NE(sdk_->PendingOffer(), nullptr);
  EXPECT_TRUE(overlay_->Shown());
  // Drawn over the game: the screen darkens and a panel with its buttons stands in the middle.
  SDL_SetRenderDrawColor(renderer_, 200, 40, 40, 255);
  SDL_RenderClear(renderer_);
  overlay_->Draw(viewport_);
  SDL_RenderFlush(renderer_);
  IMG_SavePNG(surface_, (test::FreshTestFolder("overlay") / "overlay.png").string().c_str());
  const auto* px = static_cast<const uint32_t*>(surface_->pixels);
  // The pitch counts bytes, so it is divided by four to step in pixels: 292 * 1080 / 4 + 135 =
  // 78975, the middle of row 292.
  const uint32_t corner = px[2], middle = px[(585 / 2) * surface_->pitch / 4 + 135];
  EXPECT_LT((corner >> 16) & 0xff, 200u);  // shaded
  EXPECT_NE(middle & 0xffffff, corner & 0xffffff);
  EXPECT_TRUE(overlay_->Click({2, 2}));  // outside its buttons: taken, nothing decided
  ASSERT_NE(sdk_->PendingOffer(), nullptr);
  EXPECT_TRUE(ClickButton("accept"));
  EXPECT_EQ(sdk_->PendingOffer(), nullptr);
  EXPECT_FALSE(overlay_->Shown());
}

TEST_F(ChannelOverlayTest, AnAdvertPlaysAfterWatchAndTheBackKeyClosesIt) {
  sdk_->ShowRewardedAdvert(1, 0);
  ASSERT_NE(sdk_->PendingOffer(), nullptr);
  EXPECT_TRUE(ClickButton("accept"));
  EXPECT_TRUE(sdk_->Viewing());
  EXPECT_TRUE(overlay_->Shown());
  EXPECT_TRUE(overlay_->ButtonRect("close").has_value());
  EXPECT_TRUE(overlay_->Back());
  EXPECT_FALSE(sdk_->Viewing());
  // With the advert closed there is nothing left to go back from.
  EXPECT_FALSE(overlay_->Back());
}

TEST_F(ChannelOverlayTest, DeclineRefusesTheOffer) {
  sdk_->ChargeProduct("jf0002");
  ASSERT_NE(sdk_->PendingOffer(), nullptr);
  EXPECT_TRUE(ClickButton("decline"));
  EXPECT_EQ(sdk_->PendingOffer(), nullptr);
  EXPECT_FALSE(sdk_->Viewing());
}

}  // namespace
}  // namespace anvil
