#pragma once
#include "shop/ShopItem.h"

namespace anvil {

class Ad_MakeDouble;
class BuffOnOff;
class Button;
class GameObject;
class ShopBuffOnOff;

// A timed boost sold for diamonds. Each boost kind has two offers that name each other in `_shopBuff`:
// the normal offer in the shop list (buy, then a lock while the boost runs, then a discount button in its
// last minutes) and the discount offer in the boost's discount popup, which extends the running boost.
class ShopBuff : public ShopItem {
 public:
  // The purchase: the shop boost starts for its standard length, or a running one is extended by it;
  // the normal offer then shows its lock (or discount) button.
  void Upgrade() override;
  // The buy button of the shop list: with enough diamonds while the advert boost of this kind runs, the
  // boost-mail popup explains it and nothing is bought; otherwise as CheckPrice.
  void BuyClick();
  // Back to the first state: buy button shown and enabled, lock and discount hidden, discount popup closed.
  void Init();
  // The boost is in its last minutes: the discount button and the discount popup are shown.
  void StartPopUp();
  // The discount popup of this boost kind (the popup manager's), or nullptr.
  GameObject* DiscountPopUp() const;
  // The boost runs with `remain` seconds left: the buy button hidden, the discount button shown in the
  // last minutes, else the lock.
  void ShowRunning(float remain);
  // A boost gift of `doubleTime` minutes (postbox, daily VIP reward): added to the running shop boost or
  // starting it; then shown as running.
  void MailUpgrade(float doubleTime);

  // The other offer of the same boost (scene).
  ShopBuff* _shopBuff = nullptr;
  Ad_MakeDouble* _ad_MakeDouble = nullptr;
  Ad_MakeDouble* _shop_MakeDouble = nullptr;
  BuffOnOff* _adBuffIcon = nullptr;
  ShopBuffOnOff* _shopBuffIcon = nullptr;
  GameObject* _buyBtn = nullptr;
  GameObject* _lockBtn = nullptr;
  GameObject* _disCountBtn = nullptr;
  Button* _buy = nullptr;
  Button* _dis = nullptr;
  int typeNum = 0;
  bool _disCount = false;
  bool _popUpOpen = false;

 protected:
  void OnEnable() override { ListenColor(); }

 private:
  // The normal offer of this boost (itself or its partner).
  ShopBuff* Normal();
};

}  // namespace anvil
