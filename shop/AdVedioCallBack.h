#pragma once
#include <string>

#include "platform/ChannelSdk.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "shop/ChannelListeners.h"

namespace anvil {

// The advert receiver: the channel sends every rewarded advert result to the object of this name.
// Callers add a listener to `AdTrue` with their advert request; the result runs each listener once with
// whether the advert was watched. A failed advert also shows the advert-failed caution.
class AdVedioCallBack final : public Component, public ChannelResultReceiver {
 public:
  // Name of the scene object the channel sends advert results to.
  static constexpr const char* OBJECT_NAME = "AdVedioCallBack";

  AdVedioCallBack();
  ~AdVedioCallBack() override;

  // The receiver created last and not yet destroyed, or nullptr.
  static AdVedioCallBack* GetInstanceCallBack() { return current_; }

  // Listeners waiting for the next advert result.
  ChannelListeners AdTrue;
  // Raised with the advert's position when an advert asked for was watched, before its listeners run:
  // whoever counts watched adverts listens here, whatever asked for them.
  Event<int> WatchedEvent;

  // Asks the channel for a rewarded advert at `position` (level -1), with `listener` waiting for the
  // result. At most one advert is in flight for the whole game: while one waits, a new request is
  // logged, not sent, and false is returned. The listener runs once, with the result.
  bool RequestAdvert(EventOwner* owner, int position, ChannelListeners::Listener listener);
  // True while an advert asked through RequestAdvert waits for its result.
  bool AdvertPending() const { return pending_ != 0; }
  // The position of the advert waiting, or 0.
  int PendingPosition() const { return pending_; }

  // Seconds of frame time an advert waits for its answer; then it fails (nothing granted, caution popup
  // 9) and later adverts may go, a late answer still honoured. 0 waits for ever. A scene value.
  float _answerTimeout = 0.0f;

  // An advert result from the channel: with no listener nothing happens; exactly "1" gives the
  // listeners true; any other text gives them false and shows caution popup 9. Listeners are removed.
  void handleResult(const std::string& result) override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  Routine AnswerTimeout(float seconds);
  void TimeOut();

  static AdVedioCallBack* current_;
  int pending_ = 0;
  // The position of the advert that timed out, while its late answer may come.
  int latePosition_ = 0;
  ChannelRequestWait wait_;
  RoutineId timeout_;
};

}  // namespace anvil
