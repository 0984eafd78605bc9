#pragma once
#include <optional>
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
  // Raised for a paid purchase that no listener waits for: one the channel delivers again at start because
  // the game never acknowledged it, or one answered after its request was given up.
  Event<const ChannelPurchase&> Unclaimed;
  // The purchase whose result the listeners hear right now; nullptr outside that, or when the result
  // names no purchase (a bare "1").
  const ChannelPurchase* Delivering() const { return delivering_ ? &*delivering_ : nullptr; }

  // Asks the channel to charge `code` (a subscription when `offer`) for `product`, which rides with the
  // purchase, with `listener` waiting for the result. At most one payment is in flight for the whole game: while one waits, a new
  // request is logged, not sent, and false is returned. The listener runs once, with the result.
  bool RequestPayment(EventOwner* owner, const std::string& code, bool offer, const std::string& product,
                      ChannelListeners::Listener listener);
  // True while a payment asked through RequestPayment waits for its result.
  bool PaymentPending() const { return pending_.has_value(); }
  // The product of the payment waiting, or empty.
  std::string PendingProduct() const { return pending_.value_or(std::string()); }
  // Forgets the payment waiting without running its listener (the game is leaving).
  void DropPending() { pending_.reset(); }

  // Seconds of frame time a payment waits for its answer; then it fails (nothing granted, failure popup
  // 2) and later payments may go, a late answer still honoured. 0 waits for ever. A scene value.
  float _answerTimeout = 0.0f;

  // A payment result from the channel: with no listener nothing happens but for a paid purchase, which is
  // raised as Unclaimed; otherwise the listeners get true when the text starts with "1", else false, and
  // are removed.
  void handleResult(const std::string& result) override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  Routine AnswerTimeout(float seconds);
  void TimeOut();

  static PayCallback* current_;
  std::optional<std::string> pending_;
  std::optional<ChannelPurchase> delivering_;
  ChannelRequestWait wait_;
  RoutineId timeout_;
};

}  // namespace anvil
