#pragma once
#include <string>

#include "platform/Component.h"

namespace anvil {

class AdManager;
class IAdNetwork;
class PopUpManager;

// The rewarded-video adapter: initialises the video network at the first frame and loads the videos of
// both units. It shows nothing itself (`ShowRewardedAd` only asks whether a video is ready), so it pays
// only for a video it was asked to show; a video shown by another adapter is not paid twice.
class RewardedVideoManager : public Component {
 public:
  RewardedVideoManager() { SetPhases(0); }

  // Asks whether the video of `AOSUnitID` is ready; shows nothing.
  bool ShowRewardedAd();

  PopUpManager* _popUpManager = nullptr;
  AdManager* _adManager = nullptr;
  // The video network's ids and SDK key (settings).
  std::string AOSAppID, IOSAppID, AOSUnitID, IOSUnitID;
  std::string videoSdkKey;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;

 private:
  IAdNetwork* Network() const;
  std::string shown_;
};

}  // namespace anvil
