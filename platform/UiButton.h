#pragma once
#include <functional>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"

namespace anvil {

// A pressable interface element over its object's RectTransform. It takes every touch that lands on it,
// interactable or not, so nothing behind it gets the touch; it is pressed from touch down, and clicks on
// touch up when it is interactable, still active and the finger is still over it (nothing else that
// takes touches lies on top there). Images that are raycast targets on it or under it hand their
// touches to it. Holds no frame work.
class Button final : public Component {
 public:
  // An interactable button with no click handlers.
  Button() { SetPhases(0); }

  // Whether presses click; a button that is not interactable still blocks the touches it takes.
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool interactable) { interactable_ = interactable; }

  // Adds a handler of the click, removed when `owner` is destroyed (nullptr: never); returns its id.
  Event<>::HandlerId AddClickHandler(EventOwner* owner, std::function<void()> handler);
  // Removes one click handler.
  void RemoveClickHandler(Event<>::HandlerId id) { onClick_.Remove(id); }
  // The click event itself.
  Event<>& OnClick() { return onClick_; }

  // Clicks at once, as a finger would, for programs that press the button directly (the headless
  // driver's tap); does nothing and returns false when it is not interactable or not active.
  bool Click();

  // True while a finger that went down on the button is held over it and the button is interactable:
  // the renderer draws the pressed look.
  bool Pressed() const;

  // Drawing and touch order: that of an Image on the same object, else its canvas's sorting order.
  int SortingOrder() const override;
  // Touch routing: the button takes every touch inside its rectangle.
  bool IsUiTouchTarget() const override { return true; }
  bool UiHitTest(Vec2 world) const override;
  bool UiHitTest(Vec2 world, LayoutPass& pass) const override;
  // Touch moments from TouchInput or from an image handing its touches on.
  void OnTouchDown(Vec2 world) override;
  void OnTouchDrag(Vec2 world) override;
  void OnTouchUp(Vec2 world) override;

  // The button that handles a touch taken by an interface element: the element itself when it is a
  // button, the receiver of an image, else nullptr.
  static Button* Receiver(Component* element);

 protected:
  void OnDisable() override { held_ = false; }

 private:
  // True when the topmost element taking touches at the point hands them to this button.
  bool IsOver(Vec2 world) const;

  Event<> onClick_;
  bool interactable_ = true;
  bool held_ = false;
  bool over_ = false;
};

}  // namespace anvil
