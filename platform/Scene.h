#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Prefab.h"

namespace anvil {

class Engine;

// A loaded scene: its root objects in order. While a scene is being built no lifecycle moment runs;
// once live, creation and enable run as objects become active.
class Scene {
 public:
  Scene(std::string name, Engine& engine);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return name_; }
  Engine& GetEngine() const { return engine_; }
  // True once the scene was activated by the engine.
  bool Live() const { return live_; }

  // Creates an object at the root of the scene, or under `parent`.
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  // Creates an instance of a template under `parent` (or at the root), active as the template says.
  GameObject& Instantiate(const Prefab& prefab, GameObject* parent = nullptr);
  // Finds an object by a root name or a path "root/child/grandchild".
  GameObject* Find(std::string_view path) const;
  // Finds the first object in hierarchy order with this name, anywhere in the scene.
  GameObject* FindAnywhere(std::string_view name) const;

  size_t RootCount() const { return roots_.size(); }
  GameObject& Root(size_t i) const { return *roots_[i]; }

  // Calls fn for each object in hierarchy order (depth first, parents before children).
  void ForEachObject(const std::function<void(GameObject&)>& fn) const;

 private:
  friend class GameObject;
  friend class Engine;

  std::unique_ptr<GameObject> DetachRoot(GameObject& object);
  void AdoptRoot(std::unique_ptr<GameObject> object);

  std::string name_;
  Engine& engine_;
  bool live_ = false;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace anvil
