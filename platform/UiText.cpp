/*
 * Takes drawing order from the canvas when there is one, and keeps a vertically flipped text's
 * world font size positive.
 */
#include "platform/UiText.h"

#include <cmath>

#include "platform/Canvas.h"
#include "platform/GameObject.h"

namespace anvil {

int Text::SortingOrder() const {
  return Canvas::Of(gameObject()) ? Canvas::SortingBase(gameObject()) : sortingOrder_;
}

float Text::WorldFontSize() const {
  return fontSize_ * Canvas::WorldPerUnitAt(gameObject()) * std::fabs(gameObject().WorldScale().y);
}

}  // namespace anvil
