#pragma once
#include <string>

#include "platform/Log.h"

namespace anvil {

// The numbered caution popups (0..9) of the interface, reached as `engine.Service<ICautionPopups>()`.
class ICautionPopups {
 public:
  virtual ~ICautionPopups() = default;
  // Shows caution popup `number`; called when an action is refused or an advert failed.
  virtual void ShowCaution(int number) = 0;
};

// An engine service that passes caution popups on to a target living in a scene (the popup manager),
// since the engine owns its services and a scene owns its components. The target sets itself when it is
// created and clears itself when it is destroyed.
class CautionPopupsRelay final : public ICautionPopups {
 public:
  // Sets the component that shows the popups, or nullptr when it goes away.
  void SetTarget(ICautionPopups* target) { target_ = target; }
  ICautionPopups* Target() const { return target_; }
  // Passes the popup on; without a target it is written to the log instead.
  void ShowCaution(int number) override {
    if (target_) {
      target_->ShowCaution(number);
    } else {
      Log::Warning("caution popup " + std::to_string(number) + " not shown: no popup manager");
    }
  }

 private:
  ICautionPopups* target_ = nullptr;
};

}  // namespace anvil
