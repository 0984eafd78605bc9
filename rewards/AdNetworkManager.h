#pragma once
#include <cstdint>
#include <string>

#include "platform/Component.h"

namespace anvil {

class AdManager;
class IAdNetwork;
class OptionManager;
class PopUpManager;

// The adapter to the interstitial network and the rewarded-video network, on the advert manager's object.
// It keeps one interstitial of its zone loaded, shows it when the advert manager asks, and pays the
// advert manager's pending reward once an advert it showed itself has played to its end; an advert cut
// short pays nothing and shows failure popup 0. While an interstitial plays the music is off.
class AdNetworkManager : public Component {
 public:
  AdNetworkManager() { SetPhases(0); }

  // Asks the network for an interstitial of the zone.
  void RequestNormalInterstitialAd();
  // Shows the loaded interstitial (`rewarded`: the rewarded video instead, when one is ready). Without a
  // good interstitial: failure popup 4 and a new request.
  void ShowInterstitial(bool rewarded);
  // Shows the rewarded video of `UnitID` when ready, else the interstitial.
  void ShowNetworkRewardedAd();
  // True while a good interstitial is loaded.
  bool HasAd() const;
  // Initialises the rewarded-video network with the Android ids and loads its video.
  void SetUpRewardedVideo();

  // The interstitial network's application id and zone, set at creation from the settings.
  std::string appId;
  std::string zoneId;
  // The loaded interstitial (0: none).
  uint64_t ad = 0;
  OptionManager* _optionManager = nullptr;
  PopUpManager* _popUpManager = nullptr;
  AdManager* _adManager = nullptr;
  // The rewarded-video network's ids (settings), the unit in use and the SDK key.
  std::string AOSAppID, IOSAppID, AOSUnitID, IOSUnitID, UnitID;
  std::string videoSdkKey;

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  IAdNetwork* Network() const;
  void OnConfigured();
  void OnLoaded(uint64_t id, const std::string& zone);
  void OnOpened(uint64_t id);
  void OnClosed(uint64_t id, bool completed);
  void OnVideoClosed(const std::string& unit, bool converted);
  void OnVideoFailed(const std::string& unit);
  // Switches the music on or off, unless the player switched it off.
  void SetMusic(bool on) const;
  void Pay() const;

  uint64_t shown_ = 0;
  std::string videoShown_;
};

}  // namespace anvil
