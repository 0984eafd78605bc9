/*
 * Prepares the rewarded-video network and reports whether a video is ready. OnCreate fills the ids
 * and key that OnStart needs to initialise the network, and the videos are loaded only once that
 * has succeeded. Without a network service the component stays idle.
 */
#include "rewards/RewardedVideoManager.h"

#include "BuildSettings.h"
#include "board/ParentComponent.h"
#include "platform/AdNetwork.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "rewards/AdManager.h"
#include "ui/PopUpManager.h"

namespace anvil {

IAdNetwork* RewardedVideoManager::Network() const { return GetEngine().Service<IAdNetwork>(); }

void RewardedVideoManager::OnCreate() {
  if (GameObject* parent = gameObject().Parent()) {
    if (auto* hub = parent->GetComponent<ParentComponent>()) {
      if (!_popUpManager) _popUpManager = hub->_popUpManager;
      if (!_adManager) _adManager = hub->_adManager;
    }
  }
  // Only empty fields take the settings' values, so an id set beforehand is kept.
  if (AOSAppID.empty()) AOSAppID = settings::AD_VIDEO_APP_ID_ANDROID;
  if (IOSAppID.empty()) IOSAppID = settings::AD_VIDEO_APP_ID_IOS;
  if (AOSUnitID.empty()) AOSUnitID = settings::AD_VIDEO_UNIT_ID_ANDROID;
  if (IOSUnitID.empty()) IOSUnitID = settings::AD_VIDEO_UNIT_ID_IOS;
  if (videoSdkKey.empty()) videoSdkKey = settings::AD_VIDEO_SDK_KEY;
}

void RewardedVideoManager::OnEnable() {
  IAdNetwork* network = Network();
  if (!network) return;
  network->VideoClosed.Add(this, [this](const std::string& unit, bool converted) {
    // Only a video this adapter showed is paid here.
    if (shown_.empty() || unit != shown_) return;
    shown_.clear();
    if (converted) {
      if (_adManager) _adManager->Reward();
    } else if (_popUpManager) {
      _popUpManager->FailPopUp(FAIL_ADVERT);
    }
  });
}

void RewardedVideoManager::OnStart() {
  IAdNetwork* network = Network();
  // Both units are loaded under the Android app id; a failed initialisation leaves them unloaded,
  // and nothing here tries again.
  if (!network || !network->InitialiseVideo(AOSAppID, videoSdkKey)) return;
  network->LoadVideo(AOSUnitID);
  network->LoadVideo(IOSUnitID);
}

bool RewardedVideoManager::ShowRewardedAd() {
  const IAdNetwork* network = Network();
  // Also false when there is no network, so the caller needs no check of its own.
  return network && network->VideoReady(AOSUnitID);
}

}  // namespace anvil
