#include "upgrades/CheckPriceColor.h"

#include "persistence/SaveLoadData.h"

namespace anvil {

void CheckPriceColor::CheckColor(Color, Color) { CheckPriceColorEvent.Raise(_buyColor, _notBuyColor); }

void CheckPriceColor::CheckBtnColor() { CheckPriceColorEvent.Raise(_buyColor, _notBuyColor); }

void CheckPriceColor::OnEnable() {
  SaveLoadData::LoadEventManager.Add(this, [this](const SaveData&) { StartRoutine(RecolourAfterLoad()); });
}

Routine CheckPriceColor::RecolourAfterLoad() {
  // The managers load after this handler runs; the next frame finds every balance in place.
  co_await NextFrame();
  CheckBtnColor();
}

}  // namespace anvil
