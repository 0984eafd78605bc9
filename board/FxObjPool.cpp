/*
 * Lends out prepared interface effects in turn, moving each under the caller's parent before it
 * starts.
 */
#include "board/FxObjPool.h"

#include <string>

#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace anvil {

void FxObjPool::ShowFx(GameObject* parent) {
  // A missing entry shows nothing and restarts the cycle at 0.
  if (_countNum < 0 || _countNum >= static_cast<int>(_fxAni.size()) || !_fxAni[_countNum]) {
    Log::Warning("interface effect " + std::to_string(_countNum) + " is missing");
    _countNum = 0;
    return;
  }
  Animator* fx = _fxAni[_countNum];
  GameObject& object = fx->gameObject();
  object.SetParent(parent);
  object.SetLocalPosition(_localTr);
  object.SetActive(true);
  fx->SetTrigger("Start");
  // After index 4 comes 0 again.
  _countNum = _countNum + 1 > EFFECT_COUNT - 1 ? 0 : _countNum + 1;
}

}  // namespace anvil
