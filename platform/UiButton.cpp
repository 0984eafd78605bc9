/*
 * Tracks a press on a button from touch down to release and raises the click event. One flag
 * records that the press is held, another that the finger is over the button. Routing tests the
 * button's own rectangle, while drags and the release ask which element is topmost at the point,
 * so a covering element cancels the pressed look.
 */
#include "platform/UiButton.h"

#include <utility>

#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/RectTransform.h"
#include "platform/TouchInput.h"
#include "platform/UiImage.h"

namespace anvil {

Event<>::HandlerId Button::AddClickHandler(EventOwner* owner, std::function<void()> handler) {
  return onClick_.Add(owner, std::move(handler));
}

bool Button::Click() {
  if (!interactable_ || !IsActiveAndEnabled()) return false;
  onClick_.Raise();
  return true;
}

bool Button::Pressed() const { return held_ && over_ && interactable_ && IsActiveAndEnabled(); }

int Button::SortingOrder() const {
  if (const auto* image = gameObject().GetComponent<Image>()) return image->SortingOrder();
  return Canvas::SortingBase(gameObject());
}

bool Button::UiHitTest(Vec2 world) const {
  const auto* rect = gameObject().GetComponent<RectTransform>();
  return rect && rect->Contains(world);
}

bool Button::UiHitTest(Vec2 world, LayoutPass& pass) const {
  const auto* rect = gameObject().GetComponent<RectTransform>();
  return rect && rect->WorldRect(pass).Contains(world);
}

Button* Button::Receiver(Component* element) {
  if (auto* button = ComponentCast<Button>(element)) return button;
  if (auto* image = ComponentCast<Image>(element)) return image->TouchReceiver();
  return nullptr;
}

bool Button::IsOver(Vec2 world) const { return Receiver(TouchInput::TopmostUi(GetEngine(), world)) == this; }

void Button::OnTouchDown(Vec2 world) {
  held_ = true;
  over_ = true;
}

void Button::OnTouchDrag(Vec2 world) {
  if (held_) over_ = IsOver(world);
}

void Button::OnTouchUp(Vec2 world) {
  // Both flags are cleared before Click, so handlers already see the button as not pressed. A
  // press ended by OnDisable is no longer held and does not click.
  const bool wasHeld = held_;
  held_ = false;
  over_ = false;
  // Tested again here, because a move in the same batch as the touch up sends no drag.
  if (wasHeld && IsOver(world)) Click();
}

}  // namespace anvil
