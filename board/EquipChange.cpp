/*
 * Looks up the box's image and animator once at creation and reuses them for each showing.
 */
#include "board/EquipChange.h"

#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "platform/UiImage.h"

namespace anvil {

void EquipChange::OnCreate() {
  if (!_box) return;
  _boxImage = _box->GetComponent<Image>();
  _boxAni = _box->GetComponent<Animator>();
}

void EquipChange::BoxAniStart(const std::string& sprite) {
  if (_boxImage) _boxImage->SetSprite(sprite);
  // The box is activated first, so the trigger reaches an active object.
  if (_box) _box->SetActive(true);
  if (_boxAni) _boxAni->SetTrigger("Exit");
}

}  // namespace anvil
