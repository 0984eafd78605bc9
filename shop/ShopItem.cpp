/*
 * Prices a coin pack by the player's progress, sells it for diamonds and keeps its amount and
 * button tint current. Creation collects the peers from the nearest hub above; enabling subscribes
 * to the coin and colour events and refreshes at once. A purchase takes the diamonds, calls the
 * virtual Upgrade for the goods, and then saves, so derived items share the same payment path.
 */
#include "shop/ShopItem.h"

#include <cmath>

#include "board/BigNumber.h"
#include "board/BigNumberText.h"
#include "board/GameManager.h"
#include "board/OnEnableCoin.h"
#include "board/ParentComponent.h"
#include "combat/Generator.h"
#include "combat/StageManager.h"
#include "platform/GameObject.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "shop/ShopManager.h"
#include "ui/PopUpManager.h"
#include "ui/SoundManager.h"
#include "upgrades/CheckPriceColor.h"

namespace anvil {

double ShopCoinAmount(int chapter, int bestStage, int coinRate, int calculNum) {
  const int c = chapter;
  // Each earlier chapter adds 100 times its own number to the exponent: chapter 2 gives 100,
  // chapter 3 gives 300, chapter 4 gives 600.
  const int b = c < 2 ? 0 : ((c - 2) * (c - 3) / 2 + 2 * c - 3) * 100;
  const double base = std::nearbyint(std::pow(1.048, b + c * bestStage - 1) * 30.0 * c);
  // Chapter 1 at stage 1 has exponent 0 and base 30; a rate of 50 makes 45, and a multiplier of 10
  // makes 450. The multiplier comes after rounding, so packs stay exact multiples of each other.
  return std::nearbyint(base * (1.0 + coinRate * 0.01)) * calculNum;
}

void ShopItem::OnCreate() {
  GameObject* parent = gameObject().Parent();
  // Starts at the parent and stops at the first hub found. Peers already set are kept.
  for (GameObject* up = parent; up; up = up->Parent()) {
    auto* hub = up->GetComponent<ParentComponent>();
    if (!hub) continue;
    if (!_gameManager) _gameManager = hub->_gameManager;
    if (!_soundManager) _soundManager = hub->_soundManager;
    if (!_popUpManager) _popUpManager = hub->_popUpManager;
    if (!_generator) _generator = hub->_generator;
    if (!_stageManager) _stageManager = hub->_stageManager;
    if (!_shopManager) _shopManager = hub->_shopManager;
    if (!_bigNumber) _bigNumber = up->GetComponent<BigNumber>();
    if (!_checkPriceColor) _checkPriceColor = up->GetComponent<CheckPriceColor>();
    break;
  }
}

void ShopItem::OnEnable() {
  ListenCoin();
  ListenColor();
}

void ShopItem::ListenCoin() {
  OnEnableCoin::CheckCoinEvent.Add(this, [this] { CheckCoin(); });
  // Run once directly, so the amount is right before the next event arrives.
  CheckCoin();
}

void ShopItem::ListenColor() {
  CheckPriceColor::CheckPriceColorEvent.Add(this, [this](Color buy, Color notBuy) { CheckColor(buy, notBuy); });
  if (_checkPriceColor) CheckColor(_checkPriceColor->_buyColor, _checkPriceColor->_notBuyColor);
}

// Having exactly the price is enough; without a game manager nothing is affordable.
bool ShopItem::Affordable() const { return _gameManager && _gameManager->Diamond() >= _price; }

void ShopItem::CheckPrice() {
  if (!_gameManager) return;
  if (!_gameManager->SpendDiamond(_price)) {
    if (_popUpManager) _popUpManager->CautionPopUp(CAUTION_NOT_ENOUGH_DIAMONDS);
    return;
  }
  if (_soundManager) _soundManager->PlaySound("upgrade");
  _gameManager->SaveDiamond();
  Upgrade();
  // Paid for: the purchase reaches the disk in this frame.
  if (_shopManager) _shopManager->SaveGrant();
  // Comes after the payment, so the tints compare prices with the reduced diamonds.
  if (_checkPriceColor) _checkPriceColor->CheckColor(_checkPriceColor->_buyColor, _checkPriceColor->_notBuyColor);
}

void ShopItem::Upgrade() {
  if (!_gameManager) return;
  // Grants the amount last computed by CheckCoin, the same one the label shows.
  _gameManager->AddCoin(_monCoin);
  _gameManager->SaveCoin();
  const auto& boxes = _gameManager->_boxCoinPrefab.empty() ? _gameManager->_coinPrefab : _gameManager->_boxCoinPrefab;
  const size_t at = static_cast<size_t>(std::max(_gameManager->_PrefabNum, 0));
  // An index past the list skips only the flying coins; the coins themselves are already added and
  // saved.
  const PrefabRef coin = at < boxes.size() ? boxes[at] : nullptr;
  if (coin) _gameManager->StartItemMoveAniCoroutine(_itemMove, coin, coin->position.x, coin->position.y, "Move", "LastMove");
}

void ShopItem::CheckCoin() {
  int chapter = _stageManager ? _stageManager->_chapNum : 1;
  chapter = std::max(chapter, 1);
  int best = 0;
  // The list counts from zero, so chapter 3 reads entry 2. Without an entry the best stage stays
  // 0, which still gives 29 coins in chapter 1 before rate and multiplier.
  if (_generator && chapter - 1 < static_cast<int>(_generator->_chapterMaxStage.size())) {
    best = _generator->_chapterMaxStage[static_cast<size_t>(chapter - 1)];
  }
  int rate = 0;
  if (_gameManager) {
    // Only the first two rates count, and they are summed: 20 and 30 give 50 percent.
    for (size_t i = 0; i < 2 && i < _gameManager->_getCoinRate.size(); ++i) rate += _gameManager->_getCoinRate[i];
  }
  _monCoin = ShopCoinAmount(chapter, best, rate, _calculNum);
  if (_monCoinText) _monCoinText->SetText(_bigNumber ? _bigNumber->ChangeBigNumber(_monCoin) : FormatBigNumber(_monCoin));
}

void ShopItem::CheckColor(Color buyColor, Color notBuyColor) {
  if (_buyBtnImage) _buyBtnImage->SetColor(Affordable() ? buyColor : notBuyColor);
}

}  // namespace anvil
