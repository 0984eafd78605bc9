/*
 * Keeps one persistent object: OnCreate settles which instance stays, and that one polls for the
 * scene in which it removes itself.
 */
#include "board/DontDestroy.h"

#include "platform/Engine.h"

namespace anvil {

DontDestroy* DontDestroy::Instance(const Engine& engine) {
  DontDestroy* found = nullptr;
  const_cast<Engine&>(engine).PersistentScene().ForEachObject([&](GameObject& o) {
    if (found) return;
    // Marked duplicates are passed over, so a caller gets the surviving instance.
    if (auto* keep = o.GetComponent<DontDestroy>(); keep && !keep->duplicate_) found = keep;
  });
  return found;
}

void DontDestroy::OnCreate() {
  Engine& engine = GetEngine();
  DontDestroy* existing = Instance(engine);
  if (existing && existing != this) {
    // Set before Destroy, so that an OnEnable still reaching this object starts no watcher.
    duplicate_ = true;
    engine.Destroy(gameObject());
    return;
  }
  engine.DontDestroyOnLoad(gameObject());
}

void DontDestroy::OnEnable() {
  if (!duplicate_) StartRoutine(WatchScene());
}

Routine DontDestroy::WatchScene() {
  for (;;) {
    co_await Wait(checkTime);
    Engine& engine = GetEngine();
    if (engine.ActiveScene() && engine.ActiveScene()->Name() == _sceneName) {
      engine.Destroy(gameObject());
      co_return;
    }
  }
}

}  // namespace anvil
