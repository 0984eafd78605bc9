#pragma once
#include <string>

#include "platform/ChannelSdk.h"
#include "platform/Component.h"
#include "shop/ChannelListeners.h"

namespace anvil {

// The payment receiver: the channel sends every payment result to the object of this name. Callers add a
// listener to `PayTrue` with their payment request; the result runs each listener once with whether the
// payment went through.
class PayCallback final : public Component, public ChannelResultReceiver {
 public:
  // Name of the scene object the channel sends payment results to.
  static constexpr const char* OBJECT_NAME = "PayCallback";

  PayCallback();
  ~PayCallback() override;

  // The receiver created last and not yet destroyed, or nullptr.
  static PayCallback* GetInstanceCallBack() { return current_; }

  // Listeners waiting for the next payment result.
  ChannelListeners PayTrue;

  // A payment result from the channel: with no listener nothing happens; otherwise the listeners get
  // true when the text starts with "1", else false, and are removed.
  void handleResult(const std::string& result) override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  static PayCallback* current_;
};

}  // namespace anvil
