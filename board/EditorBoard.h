#pragma once
#include <string>

#include "platform/Clipboard.h"
#include "platform/Component.h"
#include "platform/Engine.h"

namespace anvil {

// Copies texts to and from the system clipboard (the player id, coupon codes).
class EditorBoard : public Component {
 public:
  EditorBoard() { SetPhases(0); }

  // Puts the text on the clipboard.
  void SetText(const std::string& text) {
    if (auto* clipboard = GetEngine().Service<IClipboard>()) clipboard->SetText(text);
  }
  // The clipboard's text, empty without a clipboard.
  std::string GetText() const {
    auto* clipboard = GetEngine().Service<IClipboard>();
    return clipboard ? clipboard->GetText() : std::string();
  }
};

}  // namespace anvil
