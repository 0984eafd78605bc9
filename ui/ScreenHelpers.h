#pragma once
#include "platform/Component.h"

namespace anvil {

class Animator;
class GameObject;

// Small behaviours of scene objects.

// A panel button's slide: its press gives the animator the trigger "Move" unless the panel is already moving.
class OnEnableAni : public Component {
 public:
  OnEnableAni() { SetPhases(0); }

  // The press.
  void OnClick();

  GameObject* _aniObj = nullptr;
  Animator* _animator = nullptr;
};

// An object that goes off whenever this component is disabled.
class OnDisableSet : public Component {
 public:
  OnDisableSet() { SetPhases(0); }

 protected:
  void OnDisable() override;
};

// Shows `_petMark` while its object is enabled and hides it when the object is disabled.
class EnableMark : public Component {
 public:
  EnableMark() { SetPhases(0); }

  GameObject* _petMark = nullptr;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// Moves its object up by `_moveSpeed` units a second while it is enabled (a floating text).
class TextMove : public Component {
 public:
  TextMove() { SetPhases(kUpdate); }

  float _moveSpeed = 1.0f;

 protected:
  void OnUpdate() override;
};

}  // namespace anvil
