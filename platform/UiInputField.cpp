/*
 * Keeps an input field's text valid UTF-8 and within its character limit, and pushes each change
 * to the label. Typed text goes through SetText again, so both rules are enforced in one place.
 */
#include "platform/UiInputField.h"

#include "platform/Canvas.h"
#include "platform/Crypto.h"
#include "platform/GameObject.h"
#include "platform/RectTransform.h"
#include "platform/UiText.h"

namespace anvil {
namespace {

// Length of the UTF-8 sequence starting with `lead`.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  return 2;
}

}  // namespace

int InputField::SortingOrder() const { return Canvas::SortingBase(gameObject()); }

bool InputField::UiHitTest(Vec2 world) const {
  const auto* rect = gameObject().GetComponent<RectTransform>();
  return rect && rect->Contains(world);
}

void InputField::SetText(std::string_view text) {
  // The view must not point into text_, which is emptied first; Append passes a fresh string.
  text_.clear();
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size() && characters < characterLimit;) {
    const std::size_t length = SequenceLength(static_cast<unsigned char>(text[i]));
    const std::string_view one = text.substr(i, length);
    if (one.size() == length && IsValidUtf8(one)) {
      text_ += one;
      ++characters;
    }
    // A sequence cut short at the end is stepped over byte by byte.
    i += one.size() == length ? length : 1;
  }
  Refresh();
}

void InputField::Append(std::string_view typed) {
  if (focused_) SetText(text_ + std::string(typed));
}

void InputField::Backspace() {
  if (!focused_ || text_.empty()) return;
  // Steps back over continuation bytes: 61 C3 A9 is cut at C3, leaving 61.
  std::size_t cut = text_.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
  text_.erase(cut);
  Refresh();
}

void InputField::Refresh() {
  if (textComponent) textComponent->SetText(text_.empty() ? placeholder : text_);
}

}  // namespace anvil
