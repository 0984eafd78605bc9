#pragma once
#include <vector>

#include "platform/Component.h"
#include "platform/Prefab.h"

namespace anvil {

class GameObject;

// A pool of idle instances per template, filled when the scene starts. An instance belongs to the template
// whose name equals its own. Instances are never destroyed by the pool; one given back twice is listed
// twice.
class ObjectPool : public Component {
 public:
  ObjectPool() { SetPhases(0); }

  // An idle instance of the template (a new one when the list is empty and the pool may grow), detached
  // from its parent and still inactive; nullptr for a template the pool does not hold.
  GameObject* GetObject(const Prefab& prefab);
  // Gives an instance back: deactivated, put under the container and listed as idle. An object whose name
  // matches no template is not touched.
  void PoolObject(GameObject& object);

  // Number of idle instances of the template with this name.
  size_t IdleCount(const std::string& name) const;

  std::vector<PrefabRef> prefabs;
  std::vector<std::vector<GameObject*>> pooledObjects;
  std::vector<int> amountToBuffer;
  int defaultBufferAmount = 10;
  bool canGrow = true;
  GameObject* containerObject = nullptr;

 protected:
  // Fills the pool; returns false when another pool of the same family is already current.
  bool Fill();
  int IndexOf(const std::string& name) const;
  GameObject& CreateInstance(const Prefab& prefab);
};

// The pool of equipment pieces and combat pets.
class EquipObjectPool : public ObjectPool {
 public:
  static inline EquipObjectPool* current = nullptr;

 protected:
  void OnCreate() override;
  void OnDestroy() override;
};

// The general pool: effects, hammers, flying coins and diamonds, stars, goblin bags.
class CObjectPool : public ObjectPool {
 public:
  static inline CObjectPool* current = nullptr;

 protected:
  void OnCreate() override;
  void OnDestroy() override;
};

// The pool of monsters.
class MonObjectPool : public ObjectPool {
 public:
  static inline MonObjectPool* current = nullptr;

 protected:
  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace anvil
