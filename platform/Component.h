#pragma once
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Routine.h"

namespace anvil {

class Engine;
class GameObject;
class LayoutPass;

// A behaviour on a scene object. The engine calls its moments, the game never does: creation (once, when
// the object is first active), enable (each time it becomes active and enabled), first frame (once, before
// its first per-frame call), per frame, late per frame, disable, destruction, app pause and resume, app quit.
class Component : public EventOwner {
 public:
  Component() = default;
  ~Component() override;

  // The object this component is on.
  GameObject& gameObject() const { return *object_; }
  // The engine context of the object's scene.
  Engine& GetEngine() const;

  // The component's own enabled flag.
  bool Enabled() const { return enabled_; }
  // Enables or disables the component; runs enable or disable when the object is active.
  void SetEnabled(bool enabled);
  // True when the object is active in the hierarchy and the component is enabled.
  bool IsActiveAndEnabled() const;

  // Starts a routine owned by this component; on an inactive object it does nothing and logs a warning.
  RoutineId StartRoutine(Routine routine);
  // Stops one routine of this component.
  void StopRoutine(RoutineId id);
  // Stops every routine of this component.
  void StopAllRoutines();
  // True while the routine of `id`, started by this component, runs.
  bool RoutineRunning(RoutineId id) const;

  // Readable class name, for listings.
  std::string TypeName() const;
  // Sorting order used for drawing and for picking the topmost touch target; 0 unless overridden.
  virtual int SortingOrder() const { return 0; }

  // Touch moments, delivered to every component of the object whose collider got the touch down.
  virtual void OnTouchDown(Vec2 world) {}
  virtual void OnTouchDrag(Vec2 world) {}
  virtual void OnTouchUp(Vec2 world) {}
  // A named operation called by an animation clip of the object's animator.
  virtual void OnAnimationEvent(std::string_view name) {}

  // Interface elements that take touches override these (see TouchInput); the second hit test shares the
  // layouts resolved for the other elements of the same touch.
  virtual bool IsUiTouchTarget() const { return false; }
  virtual bool UiHitTest(Vec2 world) const { return false; }
  virtual bool UiHitTest(Vec2 world, LayoutPass& pass) const { return UiHitTest(world); }

  // The key of the component's own class, set when it is added to an object (see ComponentCast).
  const void* TypeKey() const { return typeKey_; }
  // The key of a class: one object per class, compared by address.
  template <typename T>
  static const void* KeyOf() {
    return &kTypeKey<std::remove_cv_t<T>>;
  }

  // Bits of the per-frame moments this component wants; passive components clear them so the frame
  // loop skips them.
  enum Phase : unsigned { kUpdate = 1, kLateUpdate = 2, kAnimate = 4 };
  unsigned Phases() const { return phases_; }

 protected:
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnPause(bool paused) {}
  virtual void OnQuit() {}
  // Called in the animator step of the frame for components that keep kAnimate.
  virtual void OnAnimate(float deltaTime) {}

  // Called by passive components in their constructors.
  void SetPhases(unsigned phases) { phases_ = phases; }

 private:
  // Whether the frame loop must reach this component while it is live: it has a per-frame moment or its
  // first frame is still to come.
  bool WantsFrames() const { return phases_ != 0 || !started_; }

  friend class GameObject;
  friend class Engine;
  friend class Scene;

  template <typename T>
  static inline char kTypeKey = 0;

  GameObject* object_ = nullptr;
  const void* typeKey_ = nullptr;
  unsigned phases_ = kUpdate | kLateUpdate;
  bool enabled_ = true;
  bool created_ = false;
  bool enabledNow_ = false;
  bool started_ = false;
  bool destroyed_ = false;
};

// The component as a T, or nullptr. A final class is matched by its exact key, without walking the class
// hierarchy (the frame's hot lookups are of final engine components); any other class by dynamic_cast.
template <typename T>
T* ComponentCast(Component* c) {
  if constexpr (std::is_final_v<T>) {
    return c && c->TypeKey() == Component::KeyOf<T>() ? static_cast<T*>(c) : nullptr;
  } else {
    return dynamic_cast<T*>(c);
  }
}
template <typename T>
const T* ComponentCast(const Component* c) {
  return ComponentCast<const T>(const_cast<Component*>(c));
}

}  // namespace anvil
