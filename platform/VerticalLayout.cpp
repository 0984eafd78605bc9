/*
 * Measures and places the same list of active children that have a RectTransform, in child order.
 * Arrange remembers the list it placed, and the late update compares against it.
 */
#include "platform/VerticalLayout.h"

#include "platform/GameObject.h"
#include "platform/RectTransform.h"

namespace anvil {

std::vector<const GameObject*> VerticalLayout::Shown() const {
  std::vector<const GameObject*> shown;
  const GameObject& self = gameObject();
  for (size_t i = 0; i < self.ChildCount(); ++i) {
    const GameObject& child = self.Child(i);
    if (child.ActiveSelf() && child.GetComponent<RectTransform>()) shown.push_back(&child);
  }
  return shown;
}

float VerticalLayout::ContentHeight() const {
  float height = padding_;
  const auto shown = Shown();
  for (size_t i = 0; i < shown.size(); ++i) {
    height += shown[i]->GetComponent<RectTransform>()->SizeDelta().y + (i + 1 < shown.size() ? spacing_ : 0.0f);
  }
  return height;
}

void VerticalLayout::Arrange() {
  arranged_ = Shown();
  float y = -padding_;
  // With padding 10, spacing 5 and heights 40 and 20, the centres land at -30 and -65 and
  // ContentHeight gives 75.
  for (const GameObject* child : arranged_) {
    auto* rect = const_cast<GameObject*>(child)->GetComponent<RectTransform>();
    const float height = rect->SizeDelta().y;
    rect->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetAnchoredPosition({0.0f, y - height * 0.5f});
    y -= height + spacing_;
  }
}

void VerticalLayout::OnLateUpdate() {
  // A height change alone leaves the list equal, so it needs a direct Arrange.
  if (Shown() != arranged_) Arrange();
}

}  // namespace anvil
