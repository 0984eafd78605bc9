#pragma once
#include <string>

#include "scenes/FirstRunKit.h"
#include "ui/ButtonEvent.h"

namespace anvil {
class BtnAni;
class ParentComponent;
}  // namespace anvil

namespace anvil::scenes {

// The press clip of a dispatcher button: a short squeeze that calls "AniEndEvent" at its end.
AnimatorControllerRef BtnAniController();
// Makes `button` act through the dispatcher with event `event`; `closes` is the popup it closes (or null).
BtnAni& AttachEventButton(Button& button, ButtonEvent event, ParentComponent* hub, GameObject* closes);
// A button acting through the dispatcher with event `event`; `closes` is the popup it closes (or null).
BtnAni& MakeEventButton(GameObject& parent, std::string name, const std::string& key, Vec2 anchor, Vec2 position,
                        Vec2 size, ButtonEvent event, ParentComponent* hub, GameObject* closes);
// A popup over a dark shade that takes the touches behind it: the shade is the popup object (it opens and
// closes with the shared clips); its "Plate" child holds a title from the language table and a close button.
GameObject& MakeModal(GameObject& layer, const std::string& name, Vec2 size, const std::string& titleKey);
// Variants shown one at a time: one text per key (`key` followed by 0, 1, ...), all hidden.
std::vector<GameObject*> Variants(GameObject& parent, const std::string& name, const std::string& key, int count,
                                  Vec2 position, Vec2 size, float fontSize, Color color);
// The plate of a popup made by MakeModal.
GameObject& PlateOf(GameObject& modal);
// Dark text for light plates.
inline constexpr Color kInk{0.14f, 0.10f, 0.06f, 1};

}  // namespace anvil::scenes
