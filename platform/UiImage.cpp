/*
 * Places an interface image, cuts its rectangle down to the filled part and forwards its touches
 * to a button. The forwarding looks the button up anew at each touch moment.
 */
#include "platform/UiImage.h"

#include <algorithm>

#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/RectTransform.h"
#include "platform/UiButton.h"

namespace anvil {

void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

int Image::SortingOrder() const { return Canvas::SortingBase(gameObject()) + sortingOrder_; }

Rect Image::WorldRect() const {
  const auto* rect = gameObject().GetComponent<RectTransform>();
  return rect ? rect->WorldRect() : Rect{};
}

Rect Image::FilledRect() const {
  Rect r = WorldRect();
  if (fillMethod_ == FillMethod::Horizontal) {
    const float w = r.width * fillAmount_;
    // Origin 1 keeps the far edge fixed: x 10, width 200 and amount 0.25 give width 50 at x 160.
    if (fillOrigin_ == 1) r.x += r.width - w;
    r.width = w;
  } else if (fillMethod_ == FillMethod::Vertical) {
    const float h = r.height * fillAmount_;
    if (fillOrigin_ == 1) r.y += r.height - h;
    r.height = h;
  }
  return r;
}

bool Image::UiHitTest(Vec2 world) const {
  const auto* rect = gameObject().GetComponent<RectTransform>();
  return rect && rect->Contains(world);
}

bool Image::UiHitTest(Vec2 world, LayoutPass& pass) const {
  const auto* rect = gameObject().GetComponent<RectTransform>();
  return rect && rect->WorldRect(pass).Contains(world);
}

Button* Image::TouchReceiver() const {
  // Starts at the image's own object and climbs through the parents, so the nearest active button
  // wins and a disabled one is passed over.
  for (const GameObject* o = &gameObject(); o; o = o->Parent()) {
    if (auto* button = o->GetComponent<Button>(); button && button->IsActiveAndEnabled()) return button;
  }
  return nullptr;
}

void Image::OnTouchDown(Vec2 world) {
  if (Button* button = TouchReceiver()) button->OnTouchDown(world);
}

void Image::OnTouchDrag(Vec2 world) {
  if (Button* button = TouchReceiver()) button->OnTouchDrag(world);
}

void Image::OnTouchUp(Vec2 world) {
  // If the receiver changed since the touch down, the new button was not held and ignores the
  // release.
  if (Button* button = TouchReceiver()) button->OnTouchUp(world);
}

}  // namespace anvil
