/*
 * Builds, searches and hands over a tree of game objects: the scene owns the roots, and each
 * parent owns its children. A new object is linked into the tree first, then gets its hierarchy
 * flag, and only after that can it reach the engine's lifecycle sync. Lookups and walks go depth
 * first in list order.
 */
#include "platform/Scene.h"

#include <algorithm>

#include "platform/Engine.h"

namespace anvil {

Scene::Scene(std::string name, Engine& engine) : name_(std::move(name)), engine_(engine) {}

Scene::~Scene() { roots_.clear(); }

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
  // The parent's scene wins over this one, so the live check below reads `ref.scene_`.
  auto object = std::make_unique<GameObject>(std::move(name), parent ? &parent->GetScene() : this);
  GameObject& ref = *object;
  if (parent) {
    ref.parent_ = parent;
    parent->children_.push_back(std::move(object));
  } else {
    roots_.push_back(std::move(object));
  }
  ref.RefreshHierarchyFlag(parent ? parent->ActiveInHierarchy() : true);
  if (ref.scene_->live_) engine_.SyncLifecycle(ref);
  return ref;
}

GameObject& Scene::Instantiate(const Prefab& prefab, GameObject* parent) {
  // Built inactive so that no moment runs before the whole object exists.
  auto object = std::make_unique<GameObject>(prefab.name, parent ? &parent->GetScene() : this);
  GameObject& ref = *object;
  ref.active_ = false;
  if (parent) {
    ref.parent_ = parent;
    parent->children_.push_back(std::move(object));
  } else {
    roots_.push_back(std::move(object));
  }
  ref.RefreshHierarchyFlag(false);
  if (prefab.build) prefab.build(ref);
  // Undoes any rename made by `build`, so lookups by the template's name work.
  ref.name_ = prefab.name;
  if (prefab.active) {
    ref.SetActive(true);
  } else if (ref.scene_->live_) {
    // An inactive instance skips SetActive, so the engine is told of it here.
    engine_.SyncLifecycle(ref);
  }
  return ref;
}

GameObject* Scene::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view rootName = path.substr(0, slash);
  for (const auto& root : roots_) {
    if (root->Name() != rootName) continue;
    if (slash == std::string_view::npos) return root.get();
    // A miss moves on to the next root of that name: with two roots "A", "A/B" is found even if
    // only the second has "B".
    if (GameObject* found = root->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

GameObject* Scene::FindAnywhere(std::string_view name) const {
  GameObject* found = nullptr;
  std::function<bool(GameObject&)> visit = [&](GameObject& o) {
    if (o.Name() == name) {
      found = &o;
      return true;
    }
    for (size_t i = 0; i < o.ChildCount(); ++i) {
      if (visit(o.Child(i))) return true;
    }
    return false;
  };
  for (const auto& root : roots_) {
    if (visit(*root)) break;
  }
  return found;
}

void Scene::ForEachObject(const std::function<void(GameObject&)>& fn) const {
  std::function<void(GameObject&)> visit = [&](GameObject& o) {
    fn(o);
    for (size_t i = 0; i < o.ChildCount(); ++i) visit(o.Child(i));
  };
  // `fn` must not add or remove roots, which would invalidate this loop's iterators.
  for (const auto& root : roots_) visit(*root);
}

// Passes ownership to the caller; returns null, changing nothing, when `object` is not a root
// here.
std::unique_ptr<GameObject> Scene::DetachRoot(GameObject& object) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& r) { return r.get() == &object; });
  if (it == roots_.end()) return nullptr;
  auto owned = std::move(*it);
  roots_.erase(it);
  return owned;
}

void Scene::AdoptRoot(std::unique_ptr<GameObject> object) { roots_.push_back(std::move(object)); }

}  // namespace anvil
