#pragma once
#include <cstdint>
#include <string>

#include "platform/Component.h"

namespace anvil {

class IAdNetwork;
class OptionManager;

// The plain interstitial adapter of the interstitial draw on buttons: it keeps one interstitial of its
// own zone loaded and shows it when a press draws one. It pays nothing.
class InterstitialManager : public Component {
 public:
  InterstitialManager() { SetPhases(0); }

  // Asks for an interstitial of the Android zone, unless one is loaded.
  void RequestInterstitialAd();
  // Shows the loaded interstitial, `adRate` percent of the times; false when none is loaded.
  bool ShowInterstitialAd();

  // Percent of the asked interstitials that are shown.
  int adRate = 100;
  OptionManager* _optionManager = nullptr;
  // The plain interstitial's zones (settings).
  static const std::string android_interstitial_id;
  static const std::string ios_interstitial_id;

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  IAdNetwork* Network() const;
  uint64_t ad_ = 0;
  uint64_t shown_ = 0;
};

}  // namespace anvil
