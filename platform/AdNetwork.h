#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Event.h"

namespace anvil {

class Engine;

// One interstitial advert an ad network loaded for a zone.
struct InterstitialAd {
  uint64_t id = 0;
  std::string zoneId;
};

// One kept line of the ad network's log: what was asked or answered, with a detail (zone, unit, result).
struct AdNetworkLogEntry {
  std::string what;
  std::string detail;
  uint64_t frame = 0;
};

// What an ad network shows now, as an overlay draws it.
struct AdNetworkShowing {
  bool video = false;        // a rewarded video (else an interstitial)
  uint64_t adId = 0;         // the interstitial
  std::string unitId;        // the video's unit
  float remaining = 0.0f;    // seconds of viewing left
};

// True for an SDK key of the rewarded-video network: exactly 32 hexadecimal digits.
bool IsVideoSdkKey(std::string_view key);

// The ad network SDKs of the platform: interstitial adverts loaded per zone, and rewarded videos loaded
// per ad unit. Held by the engine as `engine.Service<IAdNetwork>()`. Calls return at once; every event is
// raised on the game thread at the end of a frame later than the call that caused it.
//
// An interstitial is configured (application id, zones), requested for a zone, loaded, and stays good for
// a while: when it expires it is announced (`InterstitialExpiring`) and can no longer be shown. Showing a
// good one opens it, and it closes either watched to the end (`completed`) or cut short. A rewarded video
// is initialised (application id, a 32-digit hexadecimal SDK key), loaded per unit, and when shown closes
// converted (watched to the end) or not, or fails to show. One advert is shown at a time.
class IAdNetwork {
 public:
  virtual ~IAdNetwork() = default;

  // Interstitials: sets the application id and adds the zones later requests may name (portrait only).
  virtual void Configure(const std::string& appId, const std::vector<std::string>& zoneIds) = 0;
  // Asks for an interstitial of a configured zone; `InterstitialLoaded` follows when one is found.
  virtual void RequestInterstitial(const std::string& zoneId) = 0;
  // True when the interstitial is unknown, already shown or expired.
  virtual bool Expired(uint64_t adId) const = 0;
  // Shows a loaded interstitial; false (and nothing shown) when it cannot be.
  virtual bool ShowInterstitial(uint64_t adId) = 0;

  // Rewarded videos: initialises the SDK; false (logged) for an empty id or a key that is not 32 hex digits.
  virtual bool InitialiseVideo(const std::string& appId, const std::string& sdkKey) = 0;
  // Loads the video of a unit; it becomes ready when the network has one.
  virtual void LoadVideo(const std::string& unitId) = 0;
  // True when the unit's video is loaded and can be shown.
  virtual bool VideoReady(const std::string& unitId) const = 0;
  // Shows the unit's video; one `VideoClosed` or `VideoFailedToShow` follows.
  virtual void ShowVideo(const std::string& unitId, const std::string& rewardId, const std::string& userId) = 0;

  // What is being shown now, if anything.
  virtual std::optional<AdNetworkShowing> Showing() const = 0;
  // The kept log of calls and answers.
  virtual std::vector<AdNetworkLogEntry>& KeptLog() = 0;

  Event<> ConfigurationCompleted;
  Event<const InterstitialAd&> InterstitialLoaded;
  Event<uint64_t> InterstitialExpiring;
  Event<uint64_t> InterstitialOpened;
  // The interstitial closed; `completed` when it played to its end.
  Event<uint64_t, bool> InterstitialClosed;
  // The video closed; `converted` when it was watched to the end.
  Event<const std::string&, bool> VideoClosed;
  Event<const std::string&> VideoFailedToShow;
};

// What the ad network stand-ins share: the checks of ids, zones and keys, the loaded adverts with their
// expiry, the one advert shown at a time, the kept log, and the delivery of events at the end of a later
// frame. Subclasses decide whether a request finds an advert and how a shown one ends.
class AdNetworkBase : public IAdNetwork {
 public:
  // `interstitialLifetime`: seconds of frame time a loaded interstitial stays good.
  AdNetworkBase(Engine& engine, float interstitialLifetime);
  ~AdNetworkBase() override;
  AdNetworkBase(const AdNetworkBase&) = delete;
  AdNetworkBase& operator=(const AdNetworkBase&) = delete;

  void Configure(const std::string& appId, const std::vector<std::string>& zoneIds) final;
  void RequestInterstitial(const std::string& zoneId) final;
  bool Expired(uint64_t adId) const final;
  bool ShowInterstitial(uint64_t adId) final;
  bool InitialiseVideo(const std::string& appId, const std::string& sdkKey) final;
  void LoadVideo(const std::string& unitId) final;
  bool VideoReady(const std::string& unitId) const final;
  void ShowVideo(const std::string& unitId, const std::string& rewardId, const std::string& userId) final;
  std::optional<AdNetworkShowing> Showing() const final { return showing_; }
  std::vector<AdNetworkLogEntry>& KeptLog() final { return log_; }

  // Events waiting for delivery.
  size_t QueuedEvents() const { return queue_.size(); }
  // Interstitials loaded and not yet shown or expired.
  size_t LoadedInterstitials() const { return ads_.size(); }
  // Runs the per-frame step (expiry, viewing time) and delivers the events of earlier frames; called by
  // the engine's end-of-frame hook.
  void Pump();

 protected:
  // Whether a request of this zone finds an interstitial.
  virtual bool FillInterstitial(const std::string& zoneId) = 0;
  // Whether a load of this unit finds a video.
  virtual bool FillVideo(const std::string& unitId) = 0;
  // An advert starts showing (`Showing()` is set); end it with Finish.
  virtual void OnShow(const AdNetworkShowing& showing) = 0;
  // Called at the end of each frame with that frame's time, before delivery.
  virtual void OnFrame(float deltaTime) {}

  // Ends the advert shown: an interstitial closes (completed or not), a video closes (converted or not).
  void Finish(bool toTheEnd);
  // The advert being shown, to count its viewing time down.
  std::optional<AdNetworkShowing>& ShowingNow() { return showing_; }
  Engine& GetEngine() const { return engine_; }

 private:
  struct LoadedAd {
    std::string zoneId;
    double expiresAt = 0.0;
  };
  struct Queued {
    uint64_t frame;
    std::function<void()> raise;
  };

  void Later(std::function<void()> raise);
  void Note(std::string what, std::string detail);

  Engine& engine_;
  float lifetime_;
  double clock_ = 0.0;
  std::string appId_;
  std::set<std::string> zones_;
  std::map<uint64_t, LoadedAd> ads_;
  uint64_t nextAd_ = 0;
  bool videoReadyToLoad_ = false;
  std::set<std::string> readyVideos_;
  std::optional<AdNetworkShowing> showing_;
  std::vector<Queued> queue_;
  std::vector<AdNetworkLogEntry> log_;
  int hookId_ = 0;
};

// An ad network stand-in that answers from a script, for tests and `anvil-cli --adnetwork`: `watch` finds
// an advert for every request and every shown one plays to its end; `skip` finds them but every shown one
// is closed early; `empty` never finds one. Queued outcomes go ahead of the mode, one per shown advert.
class ScriptedAdNetwork final : public AdNetworkBase {
 public:
  enum class Mode { Watch, Skip, Empty };

  // The mode named "watch", "skip" or "empty"; nullopt for any other text.
  static std::optional<Mode> ParseMode(std::string_view text);
  // The name of a mode as ParseMode reads it.
  static const char* ModeName(Mode mode);

  ScriptedAdNetwork(Engine& engine, Mode mode, float interstitialLifetime = 3600.0f);

  Mode GetMode() const { return mode_; }
  void SetMode(Mode mode) { mode_ = mode; }
  // The next shown advert ends watched (true) or cut short (false), ahead of the mode.
  void QueueOutcome(bool toTheEnd) { outcomes_.push_back(toTheEnd); }

 protected:
  bool FillInterstitial(const std::string&) override { return mode_ != Mode::Empty; }
  bool FillVideo(const std::string&) override { return mode_ != Mode::Empty; }
  void OnShow(const AdNetworkShowing& showing) override;

 private:
  Mode mode_;
  std::vector<bool> outcomes_;
};

// The desktop ad network stand-in: every request finds an advert, and a shown one plays for a viewing
// time of frame time on an overlay the window draws, where the player may close it early.
class DesktopAdNetwork final : public AdNetworkBase {
 public:
  DesktopAdNetwork(Engine& engine, float viewingSeconds = 3.0f, float interstitialLifetime = 3600.0f);

  // The player closes the advert being shown before its end; false when none is shown.
  bool Close();

 protected:
  bool FillInterstitial(const std::string&) override { return true; }
  bool FillVideo(const std::string&) override { return true; }
  void OnShow(const AdNetworkShowing& showing) override;
  void OnFrame(float deltaTime) override;

 private:
  float viewingSeconds_;
  uint64_t shownFrame_ = 0;
};

}  // namespace anvil
