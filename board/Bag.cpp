/*
 * Answers the choice of a bag: the pocket already current gets only the error sound, another gets
 * the button sound and the Scale trigger on the icon's animator.
 */
#include "board/Bag.h"

#include "board/GameManager.h"
#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "ui/SoundManager.h"

namespace anvil {

void Bag::OnCreate() {
  if (_bagIcon) _animator = _bagIcon->GetComponent<Animator>();
}

void Bag::OnEnable() {
  if (_bagIcon) _bagIcon->SetActive(true);
}

void Bag::InPocket() {
  if (_gameManager && _bagNum == _gameManager->_curPocket) {
    if (_soundManager) _soundManager->PlaySound("error");
    return;
  }
  if (_soundManager) _soundManager->PlaySound("button");
  if (_animator) _animator->SetTrigger("Scale");
}

}  // namespace anvil
