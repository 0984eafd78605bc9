#include "ui/OnEnableLoading.h"

#include "platform/GameObject.h"
#include "ui/PopUpManager.h"

namespace anvil {

void OnEnableLoading::OnEnable() { StartRoutine(TimeOut()); }

Routine OnEnableLoading::TimeOut() {
  co_await Wait(TIME_OUT_SECONDS);
  // A popup hidden meanwhile stopped this routine with its object.
  if (_popUpManager && gameObject().ActiveInHierarchy()) _popUpManager->TimeOutFail();
}

}  // namespace anvil
