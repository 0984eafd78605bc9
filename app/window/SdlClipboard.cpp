/*
 * Goes through SDL's clipboard, copying the text read before SDL_free releases it and turning null
 * into empty.
 */
#include "app/window/SdlClipboard.h"

#include <SDL.h>

namespace anvil {

void SdlClipboard::SetText(const std::string& text) { SDL_SetClipboardText(text.c_str()); }

std::string SdlClipboard::GetText() const {
  char* text = SDL_GetClipboardText();
  std::string out = text ? text : "";
  SDL_free(text);
  return out;
}

}  // namespace anvil
