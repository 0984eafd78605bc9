/*
 * Shows network adverts and turns their closing events into a reward or a failure popup. OnCreate
 * subscribes to the network and configures it; the configured event requests the first
 * interstitial, OnLoaded keeps its id in `ad`, and ShowInterstitial moves that id to `shown_`,
 * which OnOpened and OnClosed match against. The rewarded video has its own path: OnStart loads
 * it, ShowNetworkRewardedAd records its unit in `videoShown_`, and OnVideoClosed or OnVideoFailed
 * settles it. Both paths clear their marker before paying, so one showing is settled once.
 */
#include "rewards/AdNetworkManager.h"

#include "BuildSettings.h"
#include "board/ParentComponent.h"
#include "platform/AdNetwork.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "rewards/AdManager.h"
#include "ui/OptionManager.h"
#include "ui/PopUpManager.h"

namespace anvil {
namespace {
// The reward and user ids the rewarded video is shown with.
constexpr const char* kRewardId = "1";
constexpr const char* kUserId = "1";
}  // namespace

IAdNetwork* AdNetworkManager::Network() const { return GetEngine().Service<IAdNetwork>(); }

void AdNetworkManager::OnCreate() {
  if (GameObject* parent = gameObject().Parent()) {
    if (auto* hub = parent->GetComponent<ParentComponent>()) {
      // References already set are kept; the hub only fills the empty ones.
      if (!_optionManager) _optionManager = hub->_optionManager;
      if (!_popUpManager) _popUpManager = hub->_popUpManager;
    }
  }
  if (!_adManager) _adManager = gameObject().GetComponent<AdManager>();
  appId = settings::AD_INTERSTITIAL_APP_ID_ANDROID;
  zoneId = settings::AD_INTERSTITIAL_ZONE_ID;
  if (AOSAppID.empty()) AOSAppID = settings::AD_VIDEO_APP_ID_ANDROID;
  if (IOSAppID.empty()) IOSAppID = settings::AD_VIDEO_APP_ID_IOS;
  if (AOSUnitID.empty()) AOSUnitID = settings::AD_VIDEO_UNIT_ID_ANDROID;
  if (IOSUnitID.empty()) IOSUnitID = settings::AD_VIDEO_UNIT_ID_IOS;
  if (videoSdkKey.empty()) videoSdkKey = settings::AD_VIDEO_SDK_KEY;
  IAdNetwork* network = Network();
  if (!network) {
    Log::Warning("no ad network service: network adverts are off");
    return;
  }
  // The handlers are added before Configure, so an event raised during that call already finds
  // them.
  network->ConfigurationCompleted.Add(this, [this] { OnConfigured(); });
  network->InterstitialLoaded.Add(this, [this](const InterstitialAd& loaded) { OnLoaded(loaded.id, loaded.zoneId); });
  network->InterstitialExpiring.Add(this, [this](uint64_t id) {
    // An advert being shown has already left `ad`, so its expiry requests nothing here.
    if (id == ad) RequestNormalInterstitialAd();
  });
  network->InterstitialOpened.Add(this, [this](uint64_t id) { OnOpened(id); });
  network->InterstitialClosed.Add(this, [this](uint64_t id, bool completed) { OnClosed(id, completed); });
  network->VideoClosed.Add(this, [this](const std::string& unit, bool converted) { OnVideoClosed(unit, converted); });
  network->VideoFailedToShow.Add(this, [this](const std::string& unit) { OnVideoFailed(unit); });
  network->Configure(appId, {zoneId});
}

void AdNetworkManager::OnStart() { SetUpRewardedVideo(); }

void AdNetworkManager::OnConfigured() { RequestNormalInterstitialAd(); }

void AdNetworkManager::RequestNormalInterstitialAd() {
  if (IAdNetwork* network = Network()) network->RequestInterstitial(zoneId);
}

void AdNetworkManager::OnLoaded(uint64_t id, const std::string& zone) {
  // Adverts of other zones belong to the other adapters of the same network.
  if (zone != zoneId) return;
  ad = id;
}

bool AdNetworkManager::HasAd() const {
  const IAdNetwork* network = Network();
  // The null and zero tests come first, so Expired is asked only about an id that was really
  // loaded.
  return network && ad != 0 && !network->Expired(ad);
}

void AdNetworkManager::ShowInterstitial(bool rewarded) {
  if (rewarded) {
    ShowNetworkRewardedAd();
    return;
  }
  IAdNetwork* network = Network();
  // HasAd is false without a network, so the short circuit also keeps `network` from being used
  // while null.
  if (!HasAd() || !network->ShowInterstitial(ad)) {
    if (_popUpManager) _popUpManager->FailPopUp(FAIL_BACKEND);
    if (_adManager) _adManager->NoteAdvert("network", 0, "none loaded");
    ad = 0;
    RequestNormalInterstitialAd();
    return;
  }
  // Paid when it closes after playing to its end, never before.
  shown_ = ad;
  // The id lives in `shown_` from here on, so HasAd is false until another interstitial loads and
  // the same one cannot be shown twice.
  ad = 0;
}

void AdNetworkManager::ShowNetworkRewardedAd() {
  IAdNetwork* network = Network();
  // `UnitID` stays empty until SetUpRewardedVideo has run; until then the interstitial is used.
  if (network && !UnitID.empty() && network->VideoReady(UnitID)) {
    videoShown_ = UnitID;
    network->ShowVideo(UnitID, kRewardId, kUserId);
    return;
  }
  // Passing false matters: true would come straight back here and recurse without end.
  ShowInterstitial(false);
}

void AdNetworkManager::SetMusic(bool on) const {
  if (!_optionManager) return;
  GameObject* music = _optionManager->_music[0];
  // Entry 0 of `_xBtnOn` is the player's own music switch; while it is set the music object is
  // left untouched in both directions.
  if (music && !_optionManager->_xBtnOn[0]) music->SetActive(on);
}

void AdNetworkManager::OnOpened(uint64_t id) {
  if (id == shown_) SetMusic(false);
}

void AdNetworkManager::OnClosed(uint64_t id, bool completed) {
  // Ids that do not match `shown_` are dropped, so a repeated close event cannot pay a second
  // time.
  if (id != shown_) return;
  shown_ = 0;
  SetMusic(true);
  if (completed) {
    if (_adManager) _adManager->NoteAdvert("network", 0, "watched");
    Pay();
  } else {
    if (_adManager) _adManager->NoteAdvert("network", 0, "cut short");
    if (_popUpManager) _popUpManager->FailPopUp(FAIL_ADVERT);
  }
  RequestNormalInterstitialAd();
}

void AdNetworkManager::SetUpRewardedVideo() {
  IAdNetwork* network = Network();
  if (!network) return;
  // Set before the initialisation, so the unit is known even when InitialiseVideo fails and no
  // video is loaded.
  UnitID = AOSUnitID;
  if (!network->InitialiseVideo(AOSAppID, videoSdkKey)) return;
  network->LoadVideo(UnitID);
}

void AdNetworkManager::OnVideoClosed(const std::string& unit, bool converted) {
  // The empty test keeps an event with an empty unit from matching when no video is being shown.
  if (videoShown_.empty() || unit != videoShown_) return;
  videoShown_.clear();
  if (_adManager) _adManager->NoteAdvert("network", 0, converted ? "watched" : "cut short");
  if (converted) {
    Pay();
  } else if (_popUpManager) {
    _popUpManager->FailPopUp(FAIL_ADVERT);
  }
  // A shown video is used up, so the next one is loaded whether or not this one paid.
  if (IAdNetwork* network = Network()) network->LoadVideo(UnitID);
}

void AdNetworkManager::OnVideoFailed(const std::string& unit) {
  if (videoShown_.empty() || unit != videoShown_) return;
  videoShown_.clear();
  if (_adManager) _adManager->NoteAdvert("network", 0, "failed");
  if (_popUpManager) _popUpManager->FailPopUp(FAIL_ADVERT);
}

void AdNetworkManager::Pay() const {
  if (_adManager) _adManager->Reward();
}

}  // namespace anvil
