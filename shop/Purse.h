#pragma once
#include <algorithm>
#include <string>

#include "board/GameManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SaveFileStore.h"

namespace anvil::purse {

// Changes of the player's currencies made by the shop, each written to the save at once.

// Adds diamonds (up to the cap) and saves "Dia".
inline void AddDiamonds(GameManager& gm, double amount) {
  gm._diamond = std::min(gm._diamond + amount, gm._diaMax);
  if (auto* store = gm.GetEngine().Service<SaveFileStore>()) {
    if (const IoStatus s = store->Write(gm._saveFileName + "Dia", gm._diamond); !s.ok()) Log::Warning(s.message);
  }
}

// Takes `amount` diamonds when there are enough and saves "Dia"; false (nothing taken) otherwise.
inline bool SpendDiamonds(GameManager& gm, double amount) {
  if (gm._diamond < amount) return false;
  gm._diamond -= amount;
  if (auto* store = gm.GetEngine().Service<SaveFileStore>()) {
    if (const IoStatus s = store->Write(gm._saveFileName + "Dia", gm._diamond); !s.ok()) Log::Warning(s.message);
  }
  return true;
}

// Adds coins (up to the cap) and saves "Coin".
inline void AddCoins(GameManager& gm, double amount) {
  gm._coin = std::min(gm._coin + amount, gm._coinMax);
  if (auto* store = gm.GetEngine().Service<SaveFileStore>()) {
    if (const IoStatus s = store->Write(gm._saveFileName + "Coin", gm._coin); !s.ok()) Log::Warning(s.message);
  }
}

// Takes `amount` coins when there are enough and saves "Coin"; false otherwise.
inline bool SpendCoins(GameManager& gm, double amount) {
  if (gm._coin < amount) return false;
  gm._coin -= amount;
  if (auto* store = gm.GetEngine().Service<SaveFileStore>()) {
    if (const IoStatus s = store->Write(gm._saveFileName + "Coin", gm._coin); !s.ok()) Log::Warning(s.message);
  }
  return true;
}

}  // namespace anvil::purse
