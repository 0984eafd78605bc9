/*
 * Carries one rewarded advert at a time from request to result. RequestAdvert marks the position
 * as pending, stores the listener and asks the channel; handleResult clears the mark, raises
 * WatchedEvent if the advert was watched, and then runs the listeners.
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
  // Cleared only if it still points here, so destroying an older receiver leaves a newer one in
  // place.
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
  // Position and listener are stored before the channel is called, so a result delivered during
  // that call finds both.
  pending_ = position;
  AdTrue.Add(owner, std::move(listener));
  sdk->ShowRewardedAdvert(position, -1);
  return true;
}

void AdVedioCallBack::handleResult(const std::string& result) {
  // Cleared before the listeners run, so one of them can request the next advert straight away.
  const int position = std::exchange(pending_, 0);
  if (AdTrue.Empty()) {
    Log::Info("advert result \"" + result + "\" arrived with no advert waiting; nothing granted");
    return;
  }
  const bool watched = result == "1";
  // Taken before the listeners run: one of them may destroy this receiver.
  Engine& engine = GetEngine();
  if (watched) WatchedEvent.Raise(position);
  AdTrue.RunOnce(watched);
  if (watched) return;
  if (auto* popups = engine.Service<ICautionPopups>()) {
    popups->ShowCaution(CAUTION_ADVERT_FAILED);
  } else {
    Log::Warning("advert failed; caution popup 9 not shown: no caution popup service");
  }
}

}  // namespace anvil
