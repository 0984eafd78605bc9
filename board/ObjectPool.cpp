/*
 * Keeps idle objects ready per template, so that the board can take and return them instead of
 * building new ones. Fill creates the first stock, GetObject hands out from the front of a list
 * and PoolObject puts returned objects at its end. An object finds its list through its name,
 * which must equal its template's. The three derived pools share this code and differ in the
 * static pointer to their current pool.
 */
#include "board/ObjectPool.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace anvil {

// Empty entries are skipped, and of two templates with one name the first wins.
int ObjectPool::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < prefabs.size(); ++i) {
    if (prefabs[i] && prefabs[i]->name == name) return static_cast<int>(i);
  }
  return -1;
}

GameObject& ObjectPool::CreateInstance(const Prefab& prefab) {
  GameObject* parent = containerObject ? containerObject : &gameObject();
  return gameObject().GetScene().Instantiate(prefab, parent);
}

bool ObjectPool::Fill() {
  pooledObjects.assign(prefabs.size(), {});
  for (size_t i = 0; i < prefabs.size(); ++i) {
    if (!prefabs[i]) continue;
    const int amount = i < amountToBuffer.size() ? amountToBuffer[i] : defaultBufferAmount;
    // A negative amount is raised to 0 here, since as a size_t it would ask for a huge block.
    pooledObjects[i].reserve(static_cast<size_t>(std::max(amount, 0)));
    for (int n = 0; n < amount; ++n) PoolObject(CreateInstance(*prefabs[i]));
  }
  return true;
}

GameObject* ObjectPool::GetObject(const Prefab& prefab) {
  const int index = IndexOf(prefab.name);
  if (index < 0) return nullptr;
  // A template added after the pool was filled starts with an empty list.
  if (pooledObjects.size() < prefabs.size()) pooledObjects.resize(prefabs.size());
  auto& idle = pooledObjects[static_cast<size_t>(index)];
  if (idle.empty()) {
    if (!canGrow) return nullptr;
    GameObject& fresh = CreateInstance(*prefabs[static_cast<size_t>(index)]);
    // A new object is brought to the same state as an idle one: inactive and without a parent.
    fresh.SetActive(false);
    fresh.SetParent(nullptr);
    return &fresh;
  }
  GameObject* object = idle.front();
  idle.erase(idle.begin());
  object->SetParent(nullptr);
  return object;
}

void ObjectPool::PoolObject(GameObject& object) {
  const int index = IndexOf(object.Name());
  if (index < 0) return;
  if (pooledObjects.size() < prefabs.size()) pooledObjects.resize(prefabs.size());
  auto& idle = pooledObjects[static_cast<size_t>(index)];
  // Given back twice, it would be handed out twice: two users of one object.
  if (std::find(idle.begin(), idle.end(), &object) != idle.end()) {
    Log::Warning("object pool: " + object.Name() + " was given back while it is idle already; ignored");
    return;
  }
  object.SetActive(false);
  object.SetParent(containerObject ? containerObject : &gameObject());
  pooledObjects[static_cast<size_t>(index)].push_back(&object);
}

size_t ObjectPool::IdleCount(const std::string& name) const {
  const int index = IndexOf(name);
  return index < 0 || static_cast<size_t>(index) >= pooledObjects.size() ? 0 : pooledObjects[static_cast<size_t>(index)].size();
}

namespace {
// The first pool of a family becomes its current one; a later one removes its own object.
template <typename Pool>
void BecomeCurrent(Pool* self, bool (Pool::*fill)()) {
  // The later pool leaves before filling, so no second stock is built.
  if (Pool::current && Pool::current != self) {
    self->GetEngine().Destroy(self->gameObject());
    return;
  }
  Pool::current = self;
  (self->*fill)();
}
}  // namespace

void EquipObjectPool::OnCreate() { BecomeCurrent<EquipObjectPool>(this, &EquipObjectPool::Fill); }
void EquipObjectPool::OnDestroy() {
  // A removed duplicate must leave the pointer to the first pool alone; when the current pool
  // goes, the next one created can take over.
  if (current == this) current = nullptr;
}
void CObjectPool::OnCreate() { BecomeCurrent<CObjectPool>(this, &CObjectPool::Fill); }
void CObjectPool::OnDestroy() {
  if (current == this) current = nullptr;
}
void MonObjectPool::OnCreate() { BecomeCurrent<MonObjectPool>(this, &MonObjectPool::Fill); }
void MonObjectPool::OnDestroy() {
  if (current == this) current = nullptr;
}

}  // namespace anvil
