#pragma once
#include <functional>
#include <string>

#include "platform/Animator.h"
#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/RectTransform.h"
#include "platform/Scene.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"

namespace anvil::scenes {

// Small builders the scene builders share: interface elements placed by an anchor point of the parent,
// a position from it and a size, in canvas units.

// Anchor points of a parent rectangle.
inline constexpr Vec2 kTop{0.5f, 1.0f};
inline constexpr Vec2 kBottom{0.5f, 0.0f};
inline constexpr Vec2 kCenter{0.5f, 0.5f};
inline constexpr Vec2 kTopRight{1.0f, 1.0f};

// A rectangle at `anchor` of the parent.
GameObject& MakeRect(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size);
// A rectangle stretched over its parent.
GameObject& MakeStretch(GameObject& parent, std::string name);
// An image element.
Image& MakeImage(GameObject& parent, std::string name, std::string sprite, Color color, Vec2 anchor,
                 Vec2 position, Vec2 size);
// A text element.
Text& MakeLabel(GameObject& parent, std::string name, std::string text, Vec2 anchor, Vec2 position, Vec2 size,
                float fontSize, TextAlignment alignment = TextAlignment::MiddleCenter);
// A button with an image and an optional caption; `onClick` is owned by `owner`.
Button& MakeButton(GameObject& parent, std::string name, std::string sprite, Vec2 anchor, Vec2 position, Vec2 size,
                   const std::string& caption, EventOwner* owner, std::function<void()> onClick);
// The red badge in the top right corner of a button, hidden.
GameObject& MakeBadge(GameObject& button, std::string name = "Mark");
// The root canvas of a scene, scaled from a 1080 x 2340 reference.
GameObject& MakeCanvas(Scene& scene, std::string name, int sortingOrder);

// An animation clip of `length` seconds, looping or played once, with no tracks or events yet.
AnimationClip Clip(std::string name, float length, bool loop = false);

// Controllers shared by the scenes: a popup that opens and closes, a caution that shows and fades, a
// pulse of a counter or button ("Btn", "BtnBig"), and a flying reward that moves by `travel` and calls `arrive` at the end.
AnimatorControllerRef PopupController();
AnimatorControllerRef CautionController();
AnimatorControllerRef PulseController();
AnimatorControllerRef FlyingRewardController(Vec2 travel, float seconds);

}  // namespace anvil::scenes
