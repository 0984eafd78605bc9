/*
 * Keeps the scene tree consistent: an object owns its children and components, while parent and
 * scene links are plain pointers that a move has to update. Roots are owned by the scene, so
 * detaching and adopting one goes through it. World positions are worked out from the parent chain
 * on demand. When activity or parent changes, a live scene hands the object to the engine's
 * SyncLifecycle; otherwise only the cached hierarchy flags are refreshed.
 */
#include "platform/GameObject.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Scene.h"

namespace anvil {

GameObject::GameObject(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene) {}

// The order is spelled out because members are destroyed in reverse order of declaration, which
// would take components_ before children_.
GameObject::~GameObject() {
  // Children first, then components, so that nothing outlives what it points to.
  children_.clear();
  components_.clear();
}

Engine& GameObject::GetEngine() const { return scene_->GetEngine(); }

void GameObject::RefreshHierarchyFlag(bool parentActive) {
  activeInHierarchy_ = active_ && parentActive;
  for (auto& child : children_) child->RefreshHierarchyFlag(activeInHierarchy_);
}

void GameObject::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  if (scene_->Live()) {
    GetEngine().SyncLifecycle(*this);
  } else {
    RefreshHierarchyFlag(parent_ ? parent_->activeInHierarchy_ : true);
  }
}

void GameObject::SetParent(GameObject* parent, bool keepWorld) {
  if (parent == parent_) {
    return;
  }
  for (GameObject* p = parent; p; p = p->parent_) {
    if (p == this) return;  // would make a cycle
  }
  // Read before any link changes, while the old parent chain still gives the position.
  const Vec2 world = Position();
  std::unique_ptr<GameObject> self;
  // Must run while parent_ is still the old parent: the subtree's count comes off that chain here
  // and is added to the new one below.
  if (parent_) parent_->AddFrameComponents(-frameComponents_);
  if (parent_) {
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    // Ownership moves out before the erase; erasing a slot that still owned this object would
    // destroy it mid-call.
    self = std::move(*it);
    siblings.erase(it);
  } else {
    self = scene_->DetachRoot(*this);
  }
  Scene* targetScene = parent ? parent->scene_ : scene_;
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(std::move(self));
    parent->AddFrameComponents(frameComponents_);
  } else {
    targetScene->AdoptRoot(std::move(self));
  }
  if (targetScene != scene_) MoveToScene(*targetScene);
  if (keepWorld) SetPosition(world);
  if (scene_->Live()) {
    GetEngine().SyncLifecycle(*this);
  } else {
    RefreshHierarchyFlag(parent_ ? parent_->activeInHierarchy_ : true);
  }
}

void GameObject::MoveToScene(Scene& scene) {
  scene_ = &scene;
  for (auto& child : children_) child->MoveToScene(scene);
}

size_t GameObject::SiblingIndex() const {
  if (parent_) {
    const auto& s = parent_->children_;
    return static_cast<size_t>(
        std::find_if(s.begin(), s.end(), [this](const auto& c) { return c.get() == this; }) - s.begin());
  }
  const auto& r = scene_->roots_;
  return static_cast<size_t>(std::find_if(r.begin(), r.end(), [this](const auto& c) { return c.get() == this; }) -
                             r.begin());
}

void GameObject::SetAsLastSibling() {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(list.begin(), list.end(), [this](const auto& c) { return c.get() == this; });
  if (it == list.end() || it + 1 == list.end()) return;
  std::rotate(it, it + 1, list.end());
  if (scene_->Live()) GetEngine().HierarchyChanged();
}

GameObject& GameObject::CreateChild(std::string name) { return scene_->CreateObject(std::move(name), this); }

// An empty path gives this object itself. Each step follows only the first child with the name, so
// "a/b" fails when the first "a" has no "b", even if a second "a" has one.
GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* node = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (const auto& child : node->children_) {
      if (child->name_ == part) {
        next = child.get();
        break;
      }
    }
    if (!next) return nullptr;
    node = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<GameObject*>(node);
}

Vec2 GameObject::WorldScale() const {
  Vec2 s = localScale_;
  for (const GameObject* p = parent_; p; p = p->parent_) s = s * p->localScale_;
  return s;
}

Vec2 GameObject::Position() const {
  Vec2 p = localPosition_;
  for (const GameObject* o = parent_; o; o = o->parent_) p = o->localPosition_ + p * o->localScale_;
  return p;
}

void GameObject::SetPosition(Vec2 world) {
  if (!parent_) {
    localPosition_ = world;
    return;
  }
  const Vec2 origin = parent_->Position();
  const Vec2 scale = parent_->WorldScale();
  // Inverse of Position(): under a parent at x 10 with scale 2, world x 12 gives (12 - 10) / 2 =
  // 1. An axis with zero scale has no inverse and gets 0.
  localPosition_ = {scale.x != 0.0f ? (world.x - origin.x) / scale.x : 0.0f,
                    scale.y != 0.0f ? (world.y - origin.y) / scale.y : 0.0f};
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.object_ = this;
  components_.push_back(std::move(component));
  if (!scene_->Live()) return;
  Engine& engine = GetEngine();
  engine.HierarchyChanged();
  if (activeInHierarchy_) {
    // Set before OnCreate, so whatever that call triggers already sees the component as created.
    c.created_ = true;
    c.OnCreate();
    engine.SyncComponent(c);
  }
}

}  // namespace anvil
