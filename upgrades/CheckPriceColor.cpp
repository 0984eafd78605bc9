#include "upgrades/CheckPriceColor.h"

namespace anvil {

void CheckPriceColor::CheckColor(Color, Color) { CheckPriceColorEvent.Raise(_buyColor, _notBuyColor); }

void CheckPriceColor::CheckBtnColor() { CheckPriceColorEvent.Raise(_buyColor, _notBuyColor); }

}  // namespace anvil
