#pragma once
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"

namespace anvil {

class BigNumber;
class CheckPriceColor;
class GameManager;
class Generator;
class Image;
class PopUpManager;
class ShopManager;
class SoundManager;
class StageManager;
class Text;

// Coins of a coin pack at chapter `chapter` (the chapters unlocked) with `bestStage` the highest stage
// reached in it, `coinRate` the two summed coin-rate upgrades in percent and `calculNum` the pack's
// multiplier: R(1.048^(B + c·m − 1) · 30 · c) with B = ((c − 2)(c − 3)/2 + 2c − 3) · 100 from chapter 2
// on, then the coin rate, rounded again, times the multiplier.
double ShopCoinAmount(int chapter, int bestStage, int coinRate, int calculNum);

// A coin pack sold for diamonds in the shop: its coins follow the player's progress and its buy button
// is tinted by whether the diamonds suffice.
class ShopItem : public Component {
 public:
  ShopItem() { SetPhases(0); }

  // The buy button: with enough diamonds they are paid, the item is granted and saved at once and the
  // price colours refreshed; otherwise caution 1.
  virtual void CheckPrice();
  // What the item gives: `_monCoin` coins, with `_itemMove` flying coins from the coin box.
  virtual void Upgrade();
  // Recomputes `_monCoin` from the progress and shows it.
  void CheckCoin();
  // Tints the buy button: `buyColor` when the diamonds suffice, else `notBuyColor`.
  virtual void CheckColor(Color buyColor, Color notBuyColor);
  // True when the diamonds cover the price.
  bool Affordable() const;

  // Peers (from the parent's hub and the scene).
  BigNumber* _bigNumber = nullptr;
  GameManager* _gameManager = nullptr;
  SoundManager* _soundManager = nullptr;
  PopUpManager* _popUpManager = nullptr;
  Generator* _generator = nullptr;
  StageManager* _stageManager = nullptr;
  CheckPriceColor* _checkPriceColor = nullptr;
  ShopManager* _shopManager = nullptr;

  Text* _monCoinText = nullptr;
  double _monCoin = 0.0;
  // Scene values.
  int _calculNum = 1;
  int _itemMove = 3;
  double _price = 0.0;
  Image* _buyBtnImage = nullptr;
  std::string _saveFileName = "Save.txt?tag=";

 protected:
  void OnCreate() override;
  void OnEnable() override;
  // Registers the coin and price-colour handlers.
  void ListenCoin();
  void ListenColor();
};

// The coin part of the starter pack: the same coin amount, granted with the pack.
class SpecialShopItem : public ShopItem {
 protected:
  void OnEnable() override { ListenCoin(); }
};

}  // namespace anvil
