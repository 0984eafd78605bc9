/*
 * Draws a red strip with a wrapped message at the top of the viewport while there is an error to
 * report. The message is kept as a texture between frames and made again only when its text or
 * wrap width changes.
 */
#include "app/window/SaveNotice.h"

#include <algorithm>
#include <cstring>

#include "app/window/TextRenderer.h"

namespace anvil {

SaveNotice::SaveNotice(SDL_Renderer* renderer, TextRenderer& text) : renderer_(renderer), text_(text) {}

SaveNotice::~SaveNotice() {
  // The texture belongs to the renderer, so the notice must be destroyed before it.
  if (label_) SDL_DestroyTexture(label_);
}

std::string SaveNotice::Message(int error) {
  return std::string("Your progress cannot be saved (") + std::strerror(error) +
         "). Check that the save folder can be written.";
}

void SaveNotice::Draw(int error, const SDL_Rect& viewport) {
  if (error == 0 || viewport.w <= 0 || viewport.h <= 0) return;
  const std::string text = Message(error);
  // A viewport 540 wide gives 18 pixel text wrapped at 504.
  const int pixelSize = std::max(8, viewport.w / 30);
  const int wrap = viewport.w - 2 * pixelSize;
  // After a failed render label_ stays null, so the next Draw tries again; the strip is drawn even
  // without its text.
  if (!label_ || text != labelText_ || wrap != labelWidth_) {
    if (label_) SDL_DestroyTexture(label_);
    label_ = nullptr;
    TextRenderer::Style style;
    style.pixelSize = pixelSize;
    style.fill = {255, 255, 255, 255};
    style.wrapPixels = std::max(wrap, 1);
    if (SDL_Surface* s = text_.Render(text, style)) {
      label_ = SDL_CreateTextureFromSurface(renderer_, s);
      labelSize_ = {s->w, s->h};
      SDL_FreeSurface(s);
    }
    labelText_ = text;
    labelWidth_ = wrap;
  }
  const int pad = pixelSize / 2;
  const SDL_Rect strip{viewport.x, viewport.y, viewport.w, std::min(viewport.h, labelSize_.y + 2 * pad)};
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, 170, 24, 24, 235);
  SDL_RenderFillRect(renderer_, &strip);
  if (label_) {
    const SDL_Rect dst{viewport.x + (viewport.w - labelSize_.x) / 2, viewport.y + pad, labelSize_.x, labelSize_.y};
    SDL_RenderCopy(renderer_, label_, nullptr, &dst);
  }
}

}  // namespace anvil
