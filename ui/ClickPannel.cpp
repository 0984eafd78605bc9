/*
 * Shows one panel of a group by number, and in the tab variant swaps the tab images to match.
 */
#include "ui/ClickPannel.h"

#include "platform/GameObject.h"

namespace anvil {

void ClickPannel::ClickPanelBtn(int num) {
  // All are reset first, so a number out of range leaves every panel hidden and every image shown.
  for (GameObject* panel : _panels) SetActiveIf(panel, false);
  for (GameObject* image : _images) SetActiveIf(image, true);
  if (num >= 0 && num < static_cast<int>(_panels.size())) SetActiveIf(_panels[static_cast<size_t>(num)], true);
  if (num >= 0 && num < static_cast<int>(_images.size())) SetActiveIf(_images[static_cast<size_t>(num)], false);
}

void ClickPannel::OptionClickPanelBtn(int num) {
  for (GameObject* panel : _panels) SetActiveIf(panel, false);
  if (num >= 0 && num < static_cast<int>(_panels.size())) SetActiveIf(_panels[static_cast<size_t>(num)], true);
}

}  // namespace anvil
