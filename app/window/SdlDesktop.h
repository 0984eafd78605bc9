#pragma once
#include <string>

#include "platform/AddressOpener.h"

namespace anvil {

// Opens web addresses in the desktop's browser through SDL.
class SdlAddressOpener final : public IAddressOpener {
 public:
  void Open(const std::string& address) override;
};

// The desktop's preferred language as a locale code ("fr-FR"), or "en" when it says none.
std::string DesktopLanguage();

}  // namespace anvil
