#pragma once
#include <string>

#include <SDL.h>

namespace anvil {

class TextRenderer;

// The strip across the top of the picture that tells the player the game cannot save (a read-only
// folder, a full disk), with the system's reason; drawn over everything while the trouble lasts.
class SaveNotice {
 public:
  // A notice drawn with `renderer`, its text printed by `text`.
  SaveNotice(SDL_Renderer* renderer, TextRenderer& text);
  ~SaveNotice();
  SaveNotice(const SaveNotice&) = delete;
  SaveNotice& operator=(const SaveNotice&) = delete;

  // Draws the notice for the failed write's errno-style `error` at the top of `viewport`; nothing for 0.
  void Draw(int error, const SDL_Rect& viewport);
  // The text of the strip for an error: what the player reads.
  static std::string Message(int error);

 private:
  SDL_Renderer* renderer_;
  TextRenderer& text_;
  SDL_Texture* label_ = nullptr;
  SDL_Point labelSize_{0, 0};
  std::string labelText_;
  int labelWidth_ = 0;
};

}  // namespace anvil
