/*
 * Hands checked web addresses to the browser and turns SDL's first preferred locale into a code.
 */
#include "app/window/SdlDesktop.h"

#include <SDL.h>

#include "platform/Log.h"

namespace anvil {

void SdlAddressOpener::Open(const std::string& address) {
  if (!IsWebAddress(address)) {
    Log::Warning("not a web address, not opened");
    return;
  }
  // Remembered before the browser is tried, so an address that fails to open is remembered too.
  Remember(address);
  if (SDL_OpenURL(address.c_str()) != 0) Log::Warning(std::string("the browser did not open: ") + SDL_GetError());
}

std::string DesktopLanguage() {
  std::string code = "en";
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    if (locales[0].language) {
      code = locales[0].language;
      if (locales[0].country) code += std::string("-") + locales[0].country;
    }
    // The list is one allocation, freed once code holds copies.
    SDL_free(locales);
  }
  return code;
}

}  // namespace anvil
