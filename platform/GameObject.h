#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace anvil {

class Scene;
class Engine;

// A scene object: name, tag, active flag, parent and ordered children, local position and scale, and its
// components. It is active in the hierarchy when it and all its parents are active.
class GameObject {
 public:
  GameObject(std::string name, Scene* scene);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  // The object's own active flag.
  bool ActiveSelf() const { return active_; }
  // True when this object and all its parents are active.
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  // Activates or deactivates the object; enable and disable run on the affected components.
  void SetActive(bool active);

  GameObject* Parent() const { return parent_; }
  // Moves the object under a new parent (nullptr: a root of its scene), last among the children. With
  // keepWorld the world position stays, otherwise the local position does.
  void SetParent(GameObject* parent, bool keepWorld = false);
  size_t ChildCount() const { return children_.size(); }
  GameObject& Child(size_t i) const { return *children_[i]; }
  // Index among the parent's children (or the scene's roots).
  size_t SiblingIndex() const;
  // Moves the object to the end of its siblings (drawn last, on top).
  void SetAsLastSibling();
  // Creates a child object.
  GameObject& CreateChild(std::string name);
  // Finds a descendant by name or by a path "a/b/c" relative to this object.
  GameObject* Find(std::string_view path) const;

  Vec2 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec2 p) { localPosition_ = p; }
  Vec2 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec2 s) { localScale_ = s; }
  // Position in world units, through the parents' positions and scales.
  Vec2 Position() const;
  // Sets the world position.
  void SetPosition(Vec2 world);
  // Scale in world units.
  Vec2 WorldScale() const;

  Scene& GetScene() const { return *scene_; }
  Engine& GetEngine() const;

  // Adds a component; it is created and enabled at once when the object is active in a live scene.
  template <typename T, typename... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    static_cast<Component&>(ref).typeKey_ = Component::KeyOf<T>();
    AttachComponent(std::move(component));
    return ref;
  }
  // The first component of the type on this object, or nullptr.
  template <typename T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (c->destroyed_) continue;
      if (auto* t = ComponentCast<T>(c.get())) return t;
    }
    return nullptr;
  }
  // The first component of the type on this object or a descendant (depth first).
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& child : children_) {
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  // The first component of the type on this object or a parent.
  template <typename T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_) {
      if (auto* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  // Every component of the type on this object and its descendants, in hierarchy order.
  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_) {
      if (c->destroyed_) continue;
      if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    }
    for (const auto& child : children_) child->GetComponentsInChildren(out, includeInactive);
  }
  // The components in order of addition.
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // True once destruction was asked; the object goes away at the end of the frame.
  bool DestroyRequested() const { return destroyRequested_; }
  // A token that expires when the object is destroyed; handles keep it to notice a dead object.
  std::weak_ptr<void> LifeToken() const { return life_; }

 private:
  friend class Scene;
  friend class Engine;
  friend class Component;

  void AttachComponent(std::unique_ptr<Component> component);
  void RefreshHierarchyFlag(bool parentActive);
  // Adds `delta` to the frame-component count of this object and of every parent.
  void AddFrameComponents(int delta) {
    for (GameObject* o = this; o; o = o->parent_) o->frameComponents_ += delta;
  }
  void MoveToScene(Scene& scene);

  std::string name_;
  std::string tag_ = "Untagged";
  bool active_ = true;
  bool activeInHierarchy_ = false;
  bool destroyRequested_ = false;
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  // Live components in this subtree that the frame loop must see: those with a per-frame moment and those
  // not started yet. The engine's frame lists skip subtrees without any.
  int frameComponents_ = 0;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec2 localPosition_{};
  Vec2 localScale_{1.0f, 1.0f};
  std::shared_ptr<void> life_ = std::make_shared<char>(0);
};

// Activates or deactivates an object that may be missing from the scene (an optional scene reference).
inline void SetActiveIf(GameObject* object, bool active) {
  if (object) object->SetActive(active);
}

// A checked reference to a scene object or one of its components: Get() returns nullptr once the object
// was destroyed.
template <typename T = GameObject>
class Handle {
 public:
  Handle() = default;
  Handle(T* target) { Reset(target); }  // NOLINT: implicit from a pointer on purpose
  void Reset(T* target) {
    target_ = target;
    if constexpr (std::is_same_v<T, GameObject>) {
      life_ = target ? target->LifeToken() : std::weak_ptr<void>();
    } else {
      life_ = target ? target->gameObject().LifeToken() : std::weak_ptr<void>();
    }
  }
  T* Get() const { return life_.expired() ? nullptr : target_; }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const { return Get(); }

 private:
  T* target_ = nullptr;
  std::weak_ptr<void> life_;
};

}  // namespace anvil
