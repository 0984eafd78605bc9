/*
 * Draws the simulated store and advert screens and passes the player's answers on. What to show is
 * read afresh from the engine's services on each call, so no offer is remembered here. Draw lays
 * out the panel and buttons, and Click and ButtonRect reuse those rectangles, so a frame must be
 * drawn before a button can be hit or found. An offer or advert of the channel goes before one of
 * an ad network throughout. Text is kept as textures between frames.
 */
#include "app/window/ChannelOverlay.h"

#include <algorithm>
#include <cmath>

#include "app/window/SpriteFactory.h"
#include "app/window/TextRenderer.h"
#include "platform/AdNetwork.h"
#include "platform/ChannelSdk.h"
#include "platform/DesktopChannelSdk.h"
#include "platform/Engine.h"

namespace anvil {
namespace {

bool Inside(const SDL_FRect& r, Vec2 p) { return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h; }

}  // namespace

ChannelOverlay::ChannelOverlay(Engine& engine, SDL_Renderer* renderer, SpriteFactory& sprites, TextRenderer& text)
    : engine_(engine), renderer_(renderer), sprites_(sprites), text_(text) {}

ChannelOverlay::~ChannelOverlay() {
  // The textures belong to the renderer, so the overlay has to be destroyed while the renderer
  // still exists.
  for (auto& [key, label] : labels_) SDL_DestroyTexture(label.first);
}

// Null when the engine has no channel service or one of another type; the callers take that as no
// store screen.
DesktopChannelSdk* ChannelOverlay::Sdk() const { return dynamic_cast<DesktopChannelSdk*>(engine_.Service<IChannelSdk>()); }

DesktopAdNetwork* ChannelOverlay::Network() const {
  auto* network = dynamic_cast<DesktopAdNetwork*>(engine_.Service<IAdNetwork>());
  return network && network->Showing() ? network : nullptr;
}

bool ChannelOverlay::Shown() const {
  const DesktopChannelSdk* sdk = Sdk();
  return (sdk && (sdk->PendingOffer() || sdk->Viewing())) || Network();
}

// Sizes follow the viewport. For one of 1000 x 2000 at the origin the panel is 840 x 600 at (80,
// 600), and the buttons are 319.2 x 120 at y 1020, with accept at x 147.2, decline at 533.6 and
// close centred at 340.4.
void ChannelOverlay::Layout(const SDL_Rect& viewport) const {
  viewport_ = viewport;
  const float w = static_cast<float>(viewport.w), h = static_cast<float>(viewport.h);
  panel_ = {static_cast<float>(viewport.x) + w * 0.08f, static_cast<float>(viewport.y) + h * 0.3f, w * 0.84f, h * 0.3f};
  const float bw = panel_.w * 0.38f, bh = std::max(panel_.h * 0.2f, 1.0f), by = panel_.y + panel_.h - bh - panel_.h * 0.1f;
  accept_ = {panel_.x + panel_.w * 0.08f, by, bw, bh};
  decline_ = {panel_.x + panel_.w * 0.54f, by, bw, bh};
  close_ = {panel_.x + panel_.w * 0.31f, by, bw, bh};
}

std::optional<SDL_FRect> ChannelOverlay::ButtonRect(const std::string& which) const {
  const DesktopChannelSdk* sdk = Sdk();
  if (!sdk || (!sdk->PendingOffer() && !sdk->Viewing())) {
    if (Network() && which == "close") return close_;
    return std::nullopt;
  }
  if (sdk->PendingOffer()) {
    if (which == "accept") return accept_;
    if (which == "decline") return decline_;
  }
  if (sdk->Viewing() && which == "close") return close_;
  return std::nullopt;
}

void ChannelOverlay::Label(const std::string& text, int pixelSize, SDL_Color color, const SDL_FRect& box) {
  // The width is part of the key because the text wraps to it; the box height only affects where
  // the finished texture is placed.
  const std::string key = text + '\x1f' + std::to_string(pixelSize) + ',' + std::to_string(static_cast<int>(box.w));
  auto it = labels_.find(key);
  if (it == labels_.end()) {
    // A countdown brings a new text every second, so the cache is emptied whole once it holds more
    // than 64 entries.
    if (labels_.size() > 64) {
      for (auto& [k, label] : labels_) SDL_DestroyTexture(label.first);
      labels_.clear();
    }
    TextRenderer::Style style;
    style.pixelSize = pixelSize;
    style.fill = color;
    style.outline = {20, 16, 28, 200};
    style.outlinePixels = std::max(1, pixelSize / 12);
    style.wrapPixels = static_cast<int>(box.w);
    SDL_Texture* texture = nullptr;
    SDL_Point size{0, 0};
    if (SDL_Surface* s = text_.Render(text, style)) {
      texture = SDL_CreateTextureFromSurface(renderer_, s);
      size = {s->w, s->h};
      SDL_FreeSurface(s);
    }
    // A failed rendering is stored too, as a null texture, so it is not tried again on every
    // frame; the check below skips it.
    it = labels_.emplace(key, std::make_pair(texture, size)).first;
  }
  if (!it->second.first) return;
  const SDL_FRect dst{box.x + (box.w - static_cast<float>(it->second.second.x)) / 2,
                      box.y + (box.h - static_cast<float>(it->second.second.y)) / 2, static_cast<float>(it->second.second.x),
                      static_cast<float>(it->second.second.y)};
  SDL_RenderCopyF(renderer_, it->second.first, nullptr, &dst);
}

void ChannelOverlay::Draw(const SDL_Rect& viewport) {
  Layout(viewport);
  DesktopChannelSdk* sdk = Sdk();
  // From here on a non-null sdk means that it has something to show, and only without that is the
  // ad network asked.
  if (!sdk || (!sdk->PendingOffer() && !sdk->Viewing())) sdk = nullptr;
  DesktopAdNetwork* network = sdk ? nullptr : Network();
  if (!sdk && !network) return;
  SDL_RenderSetClipRect(renderer_, &viewport);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 150);
  SDL_RenderFillRect(renderer_, &viewport);
  auto plate = [&](const char* name, const SDL_FRect& r) {
    if (const auto* s = sprites_.Get(name, static_cast<int>(r.w), static_cast<int>(r.h))) {
      // Colour and alpha modulation stay set on a texture, and this one comes from the sprite
      // factory, so both are put back to neutral before the copy.
      SDL_SetTextureColorMod(s->texture, 255, 255, 255);
      SDL_SetTextureAlphaMod(s->texture, 255);
      SDL_RenderCopyF(renderer_, s->texture, nullptr, &r);
    }
  };
  plate("panel_dark", panel_);
  const int big = std::max(8, static_cast<int>(panel_.h * 0.12f)), small = std::max(6, static_cast<int>(panel_.h * 0.075f));
  const SDL_FRect title{panel_.x, panel_.y + panel_.h * 0.06f, panel_.w, panel_.h * 0.18f};
  const SDL_FRect body{panel_.x + panel_.w * 0.06f, panel_.y + panel_.h * 0.26f, panel_.w * 0.88f, panel_.h * 0.36f};
  const SDL_Color gold{255, 214, 90, 255}, white{250, 246, 236, 255};
  if (network) {
    const AdNetworkShowing showing = *network->Showing();
    Label(showing.video ? "Rewarded video playing" : "Advert playing", big, gold, title);
    // Rounded up, so 4.2 seconds read as 5 and 0 appears only when no time remains; a negative
    // rest counts as 0.
    Label(std::to_string(static_cast<int>(std::ceil(std::max(showing.remaining, 0.0f)))) + " s left", small, white, body);
    plate("button_close", close_);
    Label("Close", small, white, close_);
  } else if (const ChannelOffer* offer = sdk->PendingOffer()) {
    const bool advert = offer->kind == ChannelOfferKind::Advert;
    Label(advert ? "Watch an advert?" : offer->kind == ChannelOfferKind::Subscription ? "Store: subscription" : "Store",
          big, gold, title);
    std::string line = offer->description;
    if (line.empty()) line = advert ? "A short advert for a reward." : "Buy " + offer->productCode + "?";
    Label(line, small, white, body);
    plate("button", accept_);
    plate("button_close", decline_);
    Label(advert ? "Watch" : "Buy", small, white, accept_);
    Label("No thanks", small, white, decline_);
  } else {
    Label("Advert playing", big, gold, title);
    const float left = sdk->ViewingRemaining();
    Label(std::to_string(static_cast<int>(std::ceil(left))) + " s left", small, white, body);
    plate("button_close", close_);
    Label("Close", small, white, close_);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void ChannelOverlay::Answer(bool accept) {
  DesktopChannelSdk* sdk = Sdk();
  if (!sdk) return;
  if (accept) {
    sdk->Accept();
  } else {
    sdk->Decline();
  }
  // The listener hears of the answer only after the service has handled it. Closing a channel
  // advert comes through here too and is reported as "decline".
  if (answered_) answered_(accept ? "accept" : "decline");
}

bool ChannelOverlay::Click(Vec2 pixel) {
  DesktopChannelSdk* sdk = Sdk();
  if (!sdk || (!sdk->PendingOffer() && !sdk->Viewing())) {
    DesktopAdNetwork* network = Network();
    if (!network) return false;
    // The listener is told only when Close reports success; a click elsewhere on the screen is
    // still swallowed, so it cannot reach the game underneath.
    if (Inside(close_, pixel) && network->Close() && answered_) answered_("adclose");
    return true;
  }
  // A pending offer is tested before a running advert, in the same order as Draw, so clicks act on
  // the buttons that are visible.
  if (sdk->PendingOffer()) {
    if (Inside(accept_, pixel)) Answer(true);
    else if (Inside(decline_, pixel)) Answer(false);
    return true;
  }
  if (sdk->Viewing()) {
    if (Inside(close_, pixel)) Answer(false);
    return true;
  }
  return false;
}

bool ChannelOverlay::Back() {
  DesktopChannelSdk* sdk = Sdk();
  if (!sdk || (!sdk->PendingOffer() && !sdk->Viewing())) {
    DesktopAdNetwork* network = Network();
    // Unlike a click, the back key is passed on to the game when the network refuses to close its
    // advert.
    if (!network || !network->Close()) return false;
    if (answered_) answered_("adclose");
    return true;
  }
  Answer(false);
  return true;
}

}  // namespace anvil
