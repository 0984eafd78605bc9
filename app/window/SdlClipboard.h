#pragma once
#include <string>

#include "platform/Clipboard.h"

namespace anvil {

// The desktop's clipboard through SDL.
class SdlClipboard final : public IClipboard {
 public:
  // Puts the text on the desktop's clipboard.
  void SetText(const std::string& text) override;
  // The clipboard's text, empty when it holds none.
  std::string GetText() const override;
};

}  // namespace anvil
