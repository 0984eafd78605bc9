#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <SDL.h>

#include "platform/Math.h"

namespace anvil {

class DesktopAdNetwork;
class DesktopChannelSdk;
class Engine;
class SpriteFactory;
class TextRenderer;

// The simulated store and advert screen of the desktop channel stand-in, drawn over the game: a pending
// payment or advert shows what it is with Accept and Decline; an accepted advert shows its remaining
// viewing time with a Close button. An advert of the desktop ad networks shows the same way, with its
// time and a Close button that cuts it short. While it is shown it takes every click and the back key.
class ChannelOverlay {
 public:
  // An overlay for the desktop channel stand-in of `engine` (none: never shown), drawing with `renderer`.
  ChannelOverlay(Engine& engine, SDL_Renderer* renderer, SpriteFactory& sprites, TextRenderer& text);
  ~ChannelOverlay();
  ChannelOverlay(const ChannelOverlay&) = delete;
  ChannelOverlay& operator=(const ChannelOverlay&) = delete;

  // True while an offer waits for the player or an advert plays.
  bool Shown() const;
  // Draws the overlay over the viewport when it is shown.
  void Draw(const SDL_Rect& viewport);
  // A click at a renderer pixel; true when the overlay took it (always while shown).
  bool Click(Vec2 pixel);
  // The back key: declines the offer or closes the advert; true when the overlay took it.
  bool Back();
  // Called with "accept" or "decline" each time the player answers the store or advert screen, and with
  // "adclose" when the player closes an ad network's advert early (a record keeps the answers as inputs).
  void SetAnswerListener(std::function<void(const char*)> listener) { answered_ = std::move(listener); }
  // Where a button ("accept", "decline", "close") is drawn now, in renderer pixels, when it is shown.
  std::optional<SDL_FRect> ButtonRect(const std::string& which) const;

 private:
  DesktopChannelSdk* Sdk() const;
  // The desktop ad network while it shows an advert, else nullptr.
  DesktopAdNetwork* Network() const;
  void Label(const std::string& text, int pixelSize, SDL_Color color, const SDL_FRect& box);
  void Layout(const SDL_Rect& viewport) const;
  void Answer(bool accept);

  Engine& engine_;
  SDL_Renderer* renderer_;
  SpriteFactory& sprites_;
  TextRenderer& text_;
  std::function<void(const char*)> answered_;
  std::map<std::string, std::pair<SDL_Texture*, SDL_Point>> labels_;
  mutable SDL_FRect panel_{}, accept_{}, decline_{}, close_{};
  mutable SDL_Rect viewport_{};
};

}  // namespace anvil
