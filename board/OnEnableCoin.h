#pragma once
#include "platform/Component.h"
#include "platform/Event.h"

namespace anvil {

// Raises CheckCoinEvent whenever its object becomes enabled, so that the shop items shown with it recheck
// their prices.
class OnEnableCoin : public Component {
 public:
  static inline Event<> CheckCoinEvent;

  OnEnableCoin() { SetPhases(0); }

 protected:
  void OnEnable() override { CheckCoinEvent.Raise(); }
};

}  // namespace anvil
