#pragma once
#include <functional>

#include "platform/Component.h"

namespace anvil {

class Generator;

// Draws, on the buttons that carry it, whether a press shows an interstitial advert; also holds the payer
// flag, which rules interstitials out for good.
class ClickBtnCount : public Component {
 public:
  ClickBtnCount() { SetPhases(0); }

  // One press: may show an interstitial (never to a payer).
  void ConutAdNum();

  // Percent of presses that may show an interstitial, from the service's settings; 0 until it tells.
  int _interstitialRate = 0;
  Generator* _generator = nullptr;
  // Shows an interstitial advert; the ad network adapters set it, until then it is only logged.
  std::function<void()> _showInterstitial;

  // The shop marks a payment (or a restored one).
  void MarkPayer() { _pay = true; }
  // The player paid for something (or got "NOADS"): no interstitial ever.
  bool _pay = false;
  int _adPopUpRate = 0;

 protected:
  void OnStart() override;
};

}  // namespace anvil
