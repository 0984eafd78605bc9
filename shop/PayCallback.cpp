/*
 * Turns one channel payment into one answer for the code that asked for it. A request marks its
 * product as in flight, registers the listener and starts the charge. The result text later clears
 * the mark and runs the waiting listeners with paid or not paid.
 */
#include "shop/PayCallback.h"

#include "platform/Engine.h"
#include "platform/Log.h"

namespace anvil {

PayCallback* PayCallback::current_ = nullptr;

PayCallback::PayCallback() { SetPhases(0); }

PayCallback::~PayCallback() {
  // A newer receiver may already have taken the pointer; only the current one clears it.
  if (current_ == this) current_ = nullptr;
}

void PayCallback::OnCreate() { current_ = this; }

void PayCallback::OnDestroy() {
  if (current_ == this) current_ = nullptr;
}

bool PayCallback::RequestPayment(EventOwner* owner, const std::string& code, bool offer, const std::string& product,
                                 ChannelListeners::Listener listener) {
  if (pending_) {
    Log::Info("payment for \"" + product + "\" not sent: the payment for \"" + *pending_ + "\" is still in flight");
    return false;
  }
  auto* sdk = GetEngine().Service<IChannelSdk>();
  if (!sdk) {
    Log::Warning("payment for \"" + product + "\" not sent: no channel");
    return false;
  }
  // Mark and listener are set before the charge, so a result delivered inside that call finds
  // both.
  pending_ = product;
  PayTrue.Add(owner, std::move(listener));
  if (offer) {
    sdk->OfferCharge(code);
  } else {
    sdk->ChargeProduct(code);
  }
  return true;
}

void PayCallback::handleResult(const std::string& result) {
  // Cleared before the listeners run, so one of them can request the next payment.
  pending_.reset();
  if (PayTrue.Empty()) {
    Log::Info("payment result \"" + result + "\" arrived with no payment waiting; nothing granted");
    return;
  }
  const bool paid = result.starts_with("1");
  if (!paid && result != "0") Log::Info("payment result \"" + result + "\" read as not paid");
  PayTrue.RunOnce(paid);
}

}  // namespace anvil
