/*
 * Tracks interstitials and rewarded videos from setup through loading and showing to closing, and
 * reports progress through events. Calls queue their events with Later, and Pump, run at the end
 * of each frame, delivers them in a later frame than the one they were queued in. One advert shows
 * at a time: showing_ holds it until Finish clears it. Interstitials need their zone configured
 * first, and videos need InitialiseVideo before LoadVideo. The scripted network ends an advert as
 * soon as it is shown, while the desktop one counts down the viewing time or is closed early.
 */
#include "platform/AdNetwork.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/RecentNames.h"

namespace anvil {

bool IsVideoSdkKey(std::string_view key) {
  return key.size() == 32 && std::all_of(key.begin(), key.end(), [](char c) {
           // The cast matters because isxdigit is undefined for negative char values.
           return std::isxdigit(static_cast<unsigned char>(c)) != 0;
         });
}

AdNetworkBase::AdNetworkBase(Engine& engine, float interstitialLifetime)
    : engine_(engine), lifetime_(interstitialLifetime) {
  hookId_ = engine_.AddEndOfFrameHook([this] { Pump(); });
}

// The hook captures this, so it must go before the object does; otherwise the next frame end would
// call Pump on a destroyed network.
AdNetworkBase::~AdNetworkBase() { engine_.RemoveEndOfFrameHook(hookId_); }

void AdNetworkBase::Note(std::string what, std::string detail) {
  log_.push_back({std::move(what), std::move(detail), engine_.FrameCount()});
  KeepRecent(log_);
}

// The frame number stored here is what Pump compares, so a caller has returned before its event is
// raised.
void AdNetworkBase::Later(std::function<void()> raise) { queue_.push_back({engine_.FrameCount(), std::move(raise)}); }

void AdNetworkBase::Configure(const std::string& appId, const std::vector<std::string>& zoneIds) {
  Note("configure", std::to_string(zoneIds.size()) + " zone(s)");
  // Returns before anything is changed, so an application id and zones from an earlier call stay
  // in force.
  if (appId.empty()) {
    Log::Warning("ad network: no application id; interstitials stay off");
    return;
  }
  // Several adapters of one application configure their own zones; a zone stays configured.
  appId_ = appId;
  for (const std::string& zone : zoneIds) {
    if (!zone.empty()) zones_.insert(zone);
  }
  Later([this] { ConfigurationCompleted.Raise(); });
}

void AdNetworkBase::RequestInterstitial(const std::string& zoneId) {
  Note("requestInterstitial", zoneId);
  if (appId_.empty() || !zones_.count(zoneId)) {
    Log::Warning("ad network: interstitial asked for zone \"" + zoneId + "\", which is not configured");
    return;
  }
  // Without a fill the request ends with a log note only; no event tells the caller.
  if (!FillInterstitial(zoneId)) {
    Note("noFill", zoneId);
    return;
  }
  // The id is given and the lifetime starts when the load is delivered, not when it was requested.
  Later([this, zoneId] {
    const uint64_t id = ++nextAd_;
    ads_[id] = LoadedAd{zoneId, clock_ + lifetime_};
    Note("interstitialLoaded", std::to_string(id));
    InterstitialLoaded.Raise(InterstitialAd{id, zoneId});
  });
}

// An id that was never loaded, was already shown or has been dropped counts as expired. The limit
// itself is included, matching the test in Pump.
bool AdNetworkBase::Expired(uint64_t adId) const {
  const auto it = ads_.find(adId);
  return it == ads_.end() || clock_ >= it->second.expiresAt;
}

bool AdNetworkBase::ShowInterstitial(uint64_t adId) {
  Note("showInterstitial", std::to_string(adId));
  if (showing_) {
    Log::Info("ad network: an advert is already showing; the interstitial waits");
    return false;
  }
  if (Expired(adId)) {
    Log::Info("ad network: interstitial " + std::to_string(adId) + " is not loaded or has expired");
    return false;
  }
  // Each load can be shown once. Removing it here also keeps Pump from announcing the expiry of an
  // advert that is on screen.
  ads_.erase(adId);
  showing_ = AdNetworkShowing{false, adId, "", 0.0f};
  // Queued before OnShow because an override may call Finish at once; the queue keeps its order,
  // so the opening is reported before the closing. For the same reason showing_ is set first.
  Later([this, adId] { InterstitialOpened.Raise(adId); });
  OnShow(*showing_);
  return true;
}

bool AdNetworkBase::InitialiseVideo(const std::string& appId, const std::string& sdkKey) {
  Note("initialiseVideo", "");
  if (appId.empty() || !IsVideoSdkKey(sdkKey)) {
    // The key itself is a setting and is never written to the log.
    Log::Warning("ad network: the rewarded-video SDK needs an application id and a 32-digit hexadecimal key");
    // A failed call also switches off loading that an earlier call had enabled; units already
    // loaded stay ready.
    videoReadyToLoad_ = false;
    return false;
  }
  videoReadyToLoad_ = true;
  return true;
}

void AdNetworkBase::LoadVideo(const std::string& unitId) {
  Note("loadVideo", unitId);
  if (!videoReadyToLoad_ || unitId.empty()) {
    Log::Warning("ad network: video unit \"" + unitId + "\" cannot load before the SDK is initialised");
    return;
  }
  if (!FillVideo(unitId)) {
    Note("noFill", unitId);
    return;
  }
  Later([this, unitId] {
    readyVideos_.insert(unitId);
    Note("videoLoaded", unitId);
  });
}

bool AdNetworkBase::VideoReady(const std::string& unitId) const { return readyVideos_.count(unitId) > 0; }

void AdNetworkBase::ShowVideo(const std::string& unitId, const std::string& rewardId, const std::string& userId) {
  Note("showVideo", unitId);
  if (showing_ || !VideoReady(unitId)) {
    Note("videoFailed", unitId);
    // The refusal reaches the caller as an event, unlike ShowInterstitial, which returns false.
    Later([this, unitId] { VideoFailedToShow.Raise(unitId); });
    return;
  }
  readyVideos_.erase(unitId);
  showing_ = AdNetworkShowing{true, 0, unitId, 0.0f};
  OnShow(*showing_);
}

void AdNetworkBase::Finish(bool toTheEnd) {
  if (!showing_) return;
  // Copied because the closing event needs the details after showing_ is cleared. Clearing it at
  // once makes a second call do nothing and lets another advert start before the event is
  // delivered.
  const AdNetworkShowing ended = *showing_;
  showing_.reset();
  if (ended.video) {
    Note("videoClosed", ended.unitId + (toTheEnd ? " converted" : " not converted"));
    Later([this, unit = ended.unitId, toTheEnd] { VideoClosed.Raise(unit, toTheEnd); });
  } else {
    Note("interstitialClosed", std::to_string(ended.adId) + (toTheEnd ? " completed" : " cut short"));
    Later([this, id = ended.adId, toTheEnd] { InterstitialClosed.Raise(id, toTheEnd); });
  }
}

// The clock moves first, so OnFrame and the expiry check below see this frame's time.
void AdNetworkBase::Pump() {
  const float delta = engine_.DeltaTime();
  clock_ += delta;
  OnFrame(delta);
  // An expired interstitial is announced once and forgotten: it can never be shown, and the list is
  // walked every frame.
  for (auto it = ads_.begin(); it != ads_.end();) {
    if (clock_ < it->second.expiresAt) {
      ++it;
      continue;
    }
    Note("interstitialExpiring", std::to_string(it->first));
    Later([this, id = it->first] { InterstitialExpiring.Raise(id); });
    it = ads_.erase(it);
  }
  const uint64_t now = engine_.FrameCount();
  // Taken out first: a handler may call again, which queues for a later frame.
  auto due = std::stable_partition(queue_.begin(), queue_.end(), [now](const Queued& q) { return q.frame < now; });
  std::vector<Queued> ready(std::make_move_iterator(queue_.begin()), std::make_move_iterator(due));
  queue_.erase(queue_.begin(), due);
  // Runs over a local list, so handlers can add to queue_ without disturbing this loop.
  for (const Queued& event : ready) event.raise();
}

std::optional<ScriptedAdNetwork::Mode> ScriptedAdNetwork::ParseMode(std::string_view text) {
  if (text == "watch") return Mode::Watch;
  if (text == "skip") return Mode::Skip;
  if (text == "empty") return Mode::Empty;
  return std::nullopt;
}

const char* ScriptedAdNetwork::ModeName(Mode mode) {
  switch (mode) {
    case Mode::Watch: return "watch";
    case Mode::Skip: return "skip";
    case Mode::Empty: return "empty";
  }
  return "?";
}

ScriptedAdNetwork::ScriptedAdNetwork(Engine& engine, Mode mode, float interstitialLifetime)
    : AdNetworkBase(engine, interstitialLifetime), mode_(mode) {}

void ScriptedAdNetwork::OnShow(const AdNetworkShowing&) {
  bool toTheEnd = mode_ == Mode::Watch;
  // Scripted outcomes come before the mode and are used up one per advert. In watch mode with a
  // single false queued, the first advert is cut short and the next runs to its end.
  if (!outcomes_.empty()) {
    toTheEnd = outcomes_.front();
    outcomes_.erase(outcomes_.begin());
  }
  Finish(toTheEnd);
}

DesktopAdNetwork::DesktopAdNetwork(Engine& engine, float viewingSeconds, float interstitialLifetime)
    : AdNetworkBase(engine, interstitialLifetime), viewingSeconds_(viewingSeconds) {}

void DesktopAdNetwork::OnShow(const AdNetworkShowing&) {
  ShowingNow()->remaining = viewingSeconds_;
  // OnFrame skips this frame, so time that passed before the advert appeared is not taken off its
  // viewing time.
  shownFrame_ = GetEngine().FrameCount();
}

void DesktopAdNetwork::OnFrame(float deltaTime) {
  auto& showing = ShowingNow();
  if (!showing || GetEngine().FrameCount() <= shownFrame_) return;
  showing->remaining -= deltaTime;
  // Finish clears the object that showing refers to, so its fields must not be read after this
  // call.
  if (showing->remaining <= 0.0f) Finish(true);
}

bool DesktopAdNetwork::Close() {
  if (!ShowingNow()) return false;
  // Closing by hand reports the advert as not watched to the end; only the countdown in OnFrame
  // passes true.
  Finish(false);
  return true;
}

}  // namespace anvil
