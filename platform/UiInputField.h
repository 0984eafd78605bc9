#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Component.h"

namespace anvil {

class Text;

// A one-line text entry: a touch gives it the keyboard focus, typed text is appended while it has it, and
// its text label shows the text (or the placeholder while it is empty). Headless drivers set the text
// directly.
class InputField final : public Component {
 public:
  InputField() { SetPhases(0); }

  // The entered text.
  const std::string& GetText() const { return text_; }
  // Replaces the text (cut to the character limit, invalid UTF-8 dropped) and refreshes the label.
  void SetText(std::string_view text);
  // Appends typed UTF-8 text while the field has the focus.
  void Append(std::string_view typed);
  // Removes the last character while the field has the focus.
  void Backspace();
  // Whether typing goes here.
  bool Focused() const { return focused_; }
  void SetFocused(bool focused) { focused_ = focused; }

  bool IsUiTouchTarget() const override { return true; }
  // Drawn and touched with the canvas it is on.
  int SortingOrder() const override;
  bool UiHitTest(Vec2 world) const override;
  void OnTouchDown(Vec2 world) override { focused_ = true; }

  // The label showing the text (scene), the placeholder shown while empty and the longest text in characters.
  Text* textComponent = nullptr;
  std::string placeholder;
  std::size_t characterLimit = 32;

 private:
  void Refresh();
  std::string text_;
  bool focused_ = false;
};

}  // namespace anvil
