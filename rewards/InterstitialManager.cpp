/*
 * Keeps one interstitial of the Android zone in stock for ShowInterstitialAd. OnCreate subscribes
 * to the network's events and OnStart configures it; completed configuration, expiry and closing
 * each lead to RequestInterstitialAd, so a used or lapsed ad is replaced. `ad_` holds the id ready
 * to show and `shown_` the id on screen, 0 meaning none in both.
 */
#include "rewards/InterstitialManager.h"

#include "BuildSettings.h"
#include "board/ParentComponent.h"
#include "platform/AdNetwork.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "ui/OptionManager.h"

namespace anvil {

const std::string InterstitialManager::android_interstitial_id = settings::AD_PLAIN_INTERSTITIAL_ID_ANDROID;
const std::string InterstitialManager::ios_interstitial_id = settings::AD_PLAIN_INTERSTITIAL_ID_IOS;

IAdNetwork* InterstitialManager::Network() const { return GetEngine().Service<IAdNetwork>(); }

void InterstitialManager::OnCreate() {
  if (GameObject* parent = gameObject().Parent()) {
    if (auto* hub = parent->GetComponent<ParentComponent>(); hub && !_optionManager) _optionManager = hub->_optionManager;
  }
  IAdNetwork* network = Network();
  if (!network) return;
  network->InterstitialLoaded.Add(this, [this](const InterstitialAd& loaded) {
    if (loaded.zoneId == android_interstitial_id) ad_ = loaded.id;
  });
  network->InterstitialExpiring.Add(this, [this](uint64_t id) {
    if (id == ad_) {
      // Cleared before the request, because RequestInterstitialAd asks for nothing while `ad_`
      // holds an id that has not expired.
      ad_ = 0;
      RequestInterstitialAd();
    }
  });
  network->InterstitialClosed.Add(this, [this](uint64_t id, bool) {
    if (id == shown_) {
      shown_ = 0;
      RequestInterstitialAd();
    }
  });
  network->ConfigurationCompleted.Add(this, [this] {
    if (ad_ == 0) RequestInterstitialAd();
  });
}

void InterstitialManager::OnStart() {
  if (IAdNetwork* network = Network()) network->Configure(settings::AD_INTERSTITIAL_APP_ID_ANDROID, {android_interstitial_id});
}

void InterstitialManager::RequestInterstitialAd() {
  IAdNetwork* network = Network();
  if (network && (ad_ == 0 || network->Expired(ad_))) network->RequestInterstitial(android_interstitial_id);
}

bool InterstitialManager::ShowInterstitialAd() {
  IAdNetwork* network = Network();
  if (!network || ad_ == 0 || network->Expired(ad_)) {
    RequestInterstitialAd();
    return false;
  }
  // A roll at or above `adRate` keeps the ad for a later press: with 30, a roll of 29 goes on and
  // 30 stops.
  if (GetEngine().Rand().Range(0, 100) >= adRate) return false;
  if (!network->ShowInterstitial(ad_)) return false;
  // Moved only after a successful show; the close event is matched against `shown_`.
  shown_ = ad_;
  ad_ = 0;
  return true;
}

}  // namespace anvil
