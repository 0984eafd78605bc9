#pragma once
#include <vector>

#include "platform/GameObject.h"
#include "platform/Math.h"

namespace anvil {

class Engine;
class CircleCollider;

// The finger and the back key. Events are queued by the window or the headless driver and routed in the
// input step of the next frame: touch down goes to the topmost interface element under the finger when one
// takes touches, else to the topmost collider (highest sorting order on its object, then the later one in
// hierarchy order); while held, a drag goes to the same target every frame; touch up goes to the target
// of the touch down. A second finger is ignored while one is held.
class TouchInput {
 public:
  // Queues a finger down at a world position.
  void Down(Vec2 world);
  // Queues a finger move while held.
  void Move(Vec2 world);
  // Queues the finger going up.
  void Up(Vec2 world);
  // Queues a press of the back key.
  void Back();

  // Routes the queued events; run by the engine in the input step.
  void Process(Engine& engine);

  // True during the frame in which the back key was pressed.
  bool BackPressed() const { return backThisFrame_; }
  // True while a finger is down.
  bool Held() const { return held_; }
  // Current finger position in world units.
  Vec2 Position() const { return position_; }
  // The object that got the current touch down, if it still exists.
  GameObject* Target() const { return targetObject_.Get(); }

  // Every active, enabled collider overlapping the circle, ordered by the distance between centres
  // (nearest first), ties in hierarchy order.
  static std::vector<CircleCollider*> OverlapCircle(Engine& engine, Vec2 center, float radius);
  // The topmost collider under a world point, or nullptr.
  static CircleCollider* TopmostCollider(Engine& engine, Vec2 world);
  // The topmost interface element taking touches under a world point, or nullptr.
  static Component* TopmostUi(Engine& engine, Vec2 world);

 private:
  enum class Kind { Down, Move, Up, Back };
  struct Pending {
    Kind kind;
    Vec2 position;
  };
  void Deliver(Kind kind, Vec2 position);

  std::vector<Pending> queue_;
  bool held_ = false;
  bool backThisFrame_ = false;
  bool movedThisFrame_ = false;
  Vec2 position_{};
  Handle<GameObject> targetObject_;
  Component* uiTarget_ = nullptr;  // valid while targetObject_ is alive
};

}  // namespace anvil
