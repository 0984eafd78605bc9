/*
 * Passes the end of an icon's countdown to its boost, whose AdBuffEnd hides the icon.
 */
#include "rewards/BuffOnOff.h"

#include "rewards/Ad_MakeDouble.h"

namespace anvil {

void BuffOnOff::AutoStart() {
  _remainTime = 0.0f;
  if (_callBack) _callBack->AdBuffEnd();
}

}  // namespace anvil
