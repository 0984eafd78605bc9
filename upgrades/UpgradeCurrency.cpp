/*
 * Gives upgrade rows one set of payment calls for both currencies by forwarding each to the game
 * manager's coin or diamond method. Pay relies on CanPay, which in turn reads Balance, and the
 * calls that take a manager accept null.
 */
#include "upgrades/UpgradeCurrency.h"

#include <cmath>

#include "board/GameManager.h"
#include "ui/CautionPopups.h"

namespace anvil {

double Balance(const GameManager* gm, UpgradeCurrency currency) {
  if (!gm) return 0.0;
  return currency == UpgradeCurrency::Coin ? gm->Coin() : gm->Diamond();
}

bool CanPay(const GameManager* gm, UpgradeCurrency currency, double price) {
  // The finite test is needed besides the comparison, because a balance that had itself reached
  // infinity would otherwise cover an infinite price.
  return gm && std::isfinite(price) && price >= 0.0 && Balance(gm, currency) >= price;
}

bool Pay(GameManager* gm, UpgradeCurrency currency, double price) {
  if (!CanPay(gm, currency, price)) return false;
  return currency == UpgradeCurrency::Coin ? gm->SpendCoin(price) : gm->SpendDiamond(price);
}

void Gain(GameManager* gm, UpgradeCurrency currency, double amount) {
  // Written as a negated `>` so that NaN is turned away along with 0 and negative amounts.
  if (!gm || !(amount > 0.0)) return;
  if (currency == UpgradeCurrency::Coin) {
    gm->AddCoin(amount);
  } else {
    gm->AddDiamond(amount);
  }
  // The counter shows the amount at once, within its cap; flying coins that follow only decorate.
  gm->GetItem(currency == UpgradeCurrency::Coin ? 0 : 1);
}

void ShowBalance(GameManager* gm, UpgradeCurrency currency) {
  if (!gm) return;
  if (currency == UpgradeCurrency::Coin) {
    gm->ShowPowertext(false, gm->_coinText, gm->Coin(), nullptr);
  } else {
    gm->ShowPowertext(false, gm->_diamondText, gm->Diamond(), nullptr);
  }
}

void SaveBalance(GameManager* gm, UpgradeCurrency currency) {
  if (!gm) return;
  if (currency == UpgradeCurrency::Coin) {
    gm->SaveCoin();
  } else {
    gm->SaveDiamond();
  }
}

int ShortCaution(UpgradeCurrency currency) {
  return currency == UpgradeCurrency::Coin ? CAUTION_NOT_ENOUGH_COINS : CAUTION_NOT_ENOUGH_DIAMONDS;
}

}  // namespace anvil
