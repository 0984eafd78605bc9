#pragma once
#include <string>
#include <utility>

#include "platform/Component.h"
#include "platform/Math.h"

namespace anvil {

// Where a text sits inside its element's rectangle.
enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// A text drawn inside its object's RectTransform: the string, a font size in canvas units, a colour and
// an alignment. It does not take touches. Holds no frame work.
class Text final : public Component {
 public:
  // A text with a string and a font size in canvas units.
  explicit Text(std::string text = {}, float fontSize = 36.0f) : text_(std::move(text)), fontSize_(fontSize) {
    SetPhases(0);
  }

  // The shown string.
  const std::string& GetText() const { return text_; }
  // Replaces the shown string (counters, prices, timers).
  void SetText(std::string text) { text_ = std::move(text); }
  // Font size in canvas units.
  float FontSize() const { return fontSize_; }
  void SetFontSize(float size) { fontSize_ = size; }
  // Colour of the letters (black unless set).
  Color GetColor() const { return color_; }
  void SetColor(Color color) { color_ = color; }
  // Placement inside the rectangle (centred unless set).
  TextAlignment Alignment() const { return alignment_; }
  void SetAlignment(TextAlignment alignment) { alignment_ = alignment; }

  // Drawing order: the sorting order of the canvas it is under, or the one set for a text on a world
  // object (a damage number over its picture).
  int SortingOrder() const override;
  // Sets the drawing order of a text that is on no canvas.
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  // Font size in world units, through the canvas scale and the object's vertical scale.
  float WorldFontSize() const;

 private:
  std::string text_;
  float fontSize_;
  Color color_{0.0f, 0.0f, 0.0f, 1.0f};
  TextAlignment alignment_ = TextAlignment::MiddleCenter;
  int sortingOrder_ = 0;
};

}  // namespace anvil
