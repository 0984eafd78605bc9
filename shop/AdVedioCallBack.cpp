/*
 * Carries one rewarded advert at a time from request to answer. RequestAdvert records the
 * position, registers the listener and starts a timer; then either handleResult delivers the
 * channel's answer or TimeOut fails the request and remembers its position for a late one.
 * `pending_` is the gate: position numbers other than 0 block further requests.
 */
#include "shop/AdVedioCallBack.h"

#include <utility>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/CautionPopups.h"

namespace anvil {

AdVedioCallBack* AdVedioCallBack::current_ = nullptr;

AdVedioCallBack::AdVedioCallBack() { SetPhases(0); }

AdVedioCallBack::~AdVedioCallBack() {
  // A receiver created later may have taken over `current_`; it must stay when an older one goes.
  if (current_ == this) current_ = nullptr;
}

void AdVedioCallBack::OnCreate() { current_ = this; }

void AdVedioCallBack::OnDestroy() {
  if (current_ == this) current_ = nullptr;
}

bool AdVedioCallBack::RequestAdvert(EventOwner* owner, int position, ChannelListeners::Listener listener) {
  if (pending_ != 0) {
    Log::Info("advert at position " + std::to_string(position) + " not shown: the advert at position " +
              std::to_string(pending_) + " is still in flight");
    return false;
  }
  auto* sdk = GetEngine().Service<IChannelSdk>();
  if (!sdk) {
    Log::Warning("advert at position " + std::to_string(position) + " not shown: no channel");
    return false;
  }
  if (wait_.TimedOut()) Log::Info("a late answer to the unanswered advert is no longer awaited");
  pending_ = position;
  latePosition_ = 0;
  wait_.Begin(AdTrue, owner, std::move(listener));
  StopRoutine(timeout_);
  if (_answerTimeout > 0.0f) timeout_ = StartRoutine(AnswerTimeout(_answerTimeout));
  // Called last, so an answer given during the call already finds the position and the listener.
  sdk->ShowRewardedAdvert(position, -1);
  return true;
}

Routine AdVedioCallBack::AnswerTimeout(float seconds) {
  co_await Wait(seconds);
  TimeOut();
}

void AdVedioCallBack::TimeOut() {
  // The answer came first, so there is nothing to fail.
  if (pending_ == 0) return;
  Log::Warning("advert at position " + std::to_string(pending_) +
               " had no answer from the channel in time: failed, nothing granted");
  latePosition_ = std::exchange(pending_, 0);
  Engine& engine = GetEngine();
  wait_.TimeOut(AdTrue);
  if (auto* popups = engine.Service<ICautionPopups>()) popups->ShowCaution(CAUTION_ADVERT_FAILED);
}

void AdVedioCallBack::handleResult(const std::string& result) {
  StopRoutine(timeout_);
  // Worked out before the fields are cleared. If position 7 timed out, a late "1" raises
  // WatchedEvent with 7 and runs the listener with true; a late "0" is swallowed by the wait's
  // wrapper.
  const bool late = pending_ == 0 && wait_.TimedOut();
  const int position = late ? latePosition_ : pending_;
  pending_ = 0;
  latePosition_ = 0;
  wait_.Answered();
  // The list is also empty when the listener's owner was destroyed; WatchedEvent is not raised
  // then either.
  if (AdTrue.Empty()) {
    Log::Info("advert result \"" + result + "\" arrived with no advert waiting; nothing granted");
    return;
  }
  const bool watched = result == "1";
  // Taken before the listeners run: one of them may destroy this receiver.
  Engine& engine = GetEngine();
  if (watched) WatchedEvent.Raise(position);
  AdTrue.RunOnce(watched);
  // A late failure was told when the advert timed out.
  if (watched || late) return;
  if (auto* popups = engine.Service<ICautionPopups>()) {
    popups->ShowCaution(CAUTION_ADVERT_FAILED);
  } else {
    Log::Warning("advert failed; caution popup 9 not shown: no caution popup service");
  }
}

}  // namespace anvil
