/*
 * Sends one channel payment at a time and carries its answer to the waiting listener.
 * RequestPayment records the product, starts the wait and the timer, and calls the channel last;
 * handleResult or TimeOut then clears the pending product. An answer that finds no listener is
 * raised as Unclaimed when it names a purchase and is only logged otherwise.
 */
#include "shop/PayCallback.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "ui/CautionPopups.h"

namespace anvil {

PayCallback* PayCallback::current_ = nullptr;

PayCallback::PayCallback() { SetPhases(0); }

PayCallback::~PayCallback() {
  // A receiver created later may have taken over current_, and its registration must survive this
  // one's end.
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
  if (wait_.TimedOut()) Log::Info("a late answer to the unanswered payment is no longer awaited");
  // Recorded with the listener before the channel is called, so an answer given inside that call
  // already finds both.
  pending_ = product;
  wait_.Begin(PayTrue, owner, std::move(listener));
  // DropPending leaves the timer running: with a limit of 60 seconds, one dropped after 50 would
  // otherwise fail this payment after 10.
  StopRoutine(timeout_);
  if (_answerTimeout > 0.0f) timeout_ = StartRoutine(AnswerTimeout(_answerTimeout));
  if (offer) {
    sdk->OfferCharge(code, product);
  } else {
    sdk->ChargeProduct(code, product);
  }
  return true;
}

Routine PayCallback::AnswerTimeout(float seconds) {
  co_await Wait(seconds);
  TimeOut();
}

void PayCallback::TimeOut() {
  if (!pending_) return;
  Log::Warning("payment for \"" + *pending_ + "\" had no answer from the channel in time: failed, nothing granted");
  pending_.reset();
  Engine& engine = GetEngine();
  wait_.TimeOut(PayTrue);
  if (auto* popups = engine.Service<ICautionPopups>()) popups->ShowFailure(FAIL_PURCHASE);
}

void PayCallback::handleResult(const std::string& result) {
  StopRoutine(timeout_);
  // Read before pending_ is cleared, since afterwards an answer in time would also seem to have no
  // request waiting.
  const bool late = !pending_ && wait_.TimedOut();
  pending_.reset();
  wait_.Answered();
  std::optional<ChannelPurchase> purchase = ParsePaidResult(result);
  if (PayTrue.Empty()) {
    if (purchase) {
      Log::Info("purchase " + purchase->token + " arrived with no payment waiting for it");
      Unclaimed.Raise(*purchase);
      return;
    }
    Log::Info("payment result \"" + result + "\" arrived with no payment waiting; nothing granted");
    return;
  }
  const bool paid = result.starts_with("1");
  if (!paid && result != "0") Log::Info("payment result \"" + result + "\" read as not paid");
  if (late) Log::Info(std::string("a late payment answer arrived: ") + (paid ? "paid, granted now" : "not paid"));
  // Held while the listeners run, so that ShopManager::ReceiptSucceeded can read the token and
  // code through Delivering().
  delivering_ = std::move(purchase);
  // A listener may tear this receiver down (an immediate scene load).
  Handle<GameObject> alive(&gameObject());
  PayTrue.RunOnce(paid);
  if (alive) delivering_.reset();
}

}  // namespace anvil
