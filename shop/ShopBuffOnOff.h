#pragma once
#include "rewards/BuffOnOff.h"

namespace anvil {

class GameObject;
class PopUpManager;
class ShopBuff;
class Text;

// The icon and countdown of a shop boost. Once a second it shows the time left as "MM:SS" (also in the
// discount popup and the shop row while they are shown); in the last `_disCountBuffTime` seconds it opens
// the discount offer once; when the time is used up the boost ends and its offer is reset.
class ShopBuffOnOff : public BuffOnOff {
 public:
  // The countdown ran out: the boost ends and its offer returns to buy.
  void AutoStart() override;

  PopUpManager* _popUpManager = nullptr;
  // The normal offer of this boost (scene).
  ShopBuff* _shopBuff = nullptr;
  // The discount popup and its time label (the popup manager's, taken at creation).
  GameObject* _buffDiscountPopUp = nullptr;
  Text* _buffTimerText = nullptr;
  // Seconds before the end from which the discount is offered.
  float _disCountBuffTime = 180.0f;
  // The time label of the shop row (scene).
  Text* _shopText = nullptr;
  int typeNum = 0;
  float delaytime = 1.0f;

 protected:
  void OnCreate() override;
  Routine AutoTimerCountCoroutine() override;
};

}  // namespace anvil
