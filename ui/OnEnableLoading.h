#pragma once
#include "platform/Component.h"

namespace anvil {

class PopUpManager;

// On the loading popup of online requests: a popup still shown 30 s after it appeared times out with
// failure 4.
class OnEnableLoading : public Component {
 public:
  OnEnableLoading() { SetPhases(0); }

  // Seconds before the time-out.
  static constexpr float TIME_OUT_SECONDS = 30.0f;

  PopUpManager* _popUpManager = nullptr;

 protected:
  void OnEnable() override;

 private:
  Routine TimeOut();
};

}  // namespace anvil
