#pragma once

namespace anvil {

class GameManager;

// The currency an upgrade row pays with.
enum class UpgradeCurrency { Coin, Diamond };

// The player's balance of `currency`; 0 without a game manager.
double Balance(const GameManager* gm, UpgradeCurrency currency);
// True when `price` is a real price (finite, not negative) that the balance covers; an overflowing price
// can never be paid.
bool CanPay(const GameManager* gm, UpgradeCurrency currency, double price);
// Takes `price` from the balance when it can be paid and refreshes the balance text; false otherwise.
bool Pay(GameManager* gm, UpgradeCurrency currency, double price);
// Adds `amount` to the balance and shows it on the counter, within the currency's cap.
void Gain(GameManager* gm, UpgradeCurrency currency, double amount);
// Refreshes the balance text of `currency` through the number formatter.
void ShowBalance(GameManager* gm, UpgradeCurrency currency);
// Saves the balance of `currency` under its tag, "Coin" or "Dia".
void SaveBalance(GameManager* gm, UpgradeCurrency currency);
// The caution popup shown when `currency` is short.
int ShortCaution(UpgradeCurrency currency);

}  // namespace anvil
