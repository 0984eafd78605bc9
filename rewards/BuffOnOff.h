#pragma once
#include "board/AutoMakeOnOff.h"

namespace anvil {

class Ad_MakeDouble;

// The icon of a timed boost: shown while the boost runs. Being shown starts its one countdown, which
// shows the time left once a second and ends the boost (`_callBack`) once less than a second is left.
// `_delayTime` is the boost's standard length and `_remainTime` its seconds left.
class BuffOnOff : public AutoMakeOnOff {
 public:
  BuffOnOff() { _remainTime = 0.0f; }

  // The countdown ran out: the boost ends.
  void AutoStart() override;

  Ad_MakeDouble* _callBack = nullptr;
};

}  // namespace anvil
