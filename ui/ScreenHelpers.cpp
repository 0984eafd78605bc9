/*
 * Small independent behaviours, driven by a click, by enabling and disabling, or by the frame
 * update.
 */
#include "ui/ScreenHelpers.h"

#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/RectTransform.h"

namespace anvil {

void OnEnableAni::OnClick() {
  if (_animator && !_animator->IsInState("PannelMove")) _animator->SetTrigger("Move");
}

void OnDisableSet::OnDisable() {
  // The check skips a second SetActive(false) when the object's own flag is already off.
  if (gameObject().ActiveSelf()) gameObject().SetActive(false);
}

void EnableMark::OnEnable() { SetActiveIf(_petMark, true); }

void EnableMark::OnDisable() { SetActiveIf(_petMark, false); }

void TextMove::OnUpdate() {
  const float step = _moveSpeed * GetEngine().DeltaTime();
  // Objects with a RectTransform move by anchored position, others by local position. At speed 2
  // and a frame of 0.05 s the step is 0.1.
  if (auto* rect = gameObject().GetComponent<RectTransform>()) {
    rect->SetAnchoredPosition(rect->AnchoredPosition() + Vec2{0.0f, step});
  } else {
    gameObject().SetLocalPosition(gameObject().LocalPosition() + Vec2{0.0f, step});
  }
}

}  // namespace anvil
