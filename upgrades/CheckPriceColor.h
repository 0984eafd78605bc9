#pragma once
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"

namespace anvil {

// Tells every upgrade row to recolour its buy button with the affordable and the not-affordable colour.
class CheckPriceColor : public Component {
 public:
  // Raised with the two colours; each upgrade row listens.
  static inline Event<Color, Color> CheckPriceColorEvent;

  CheckPriceColor() { SetPhases(0); }

  // Raises the event with this component's own colours; the arguments are ignored.
  void CheckColor(Color buyColor, Color notBuyColor);
  // The same, for buttons bound in the scene.
  void CheckBtnColor();

  Color _buyColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color _notBuyColor{0.6f, 0.6f, 0.6f, 1.0f};

 protected:
  // Once the save is loaded (balances and levels in place), every row takes its colour.
  void OnEnable() override;

 private:
  Routine RecolourAfterLoad();
};

}  // namespace anvil
