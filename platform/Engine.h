#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/Random.h"
#include "platform/RoutineScheduler.h"
#include "platform/Scene.h"
#include "platform/TouchInput.h"

namespace anvil {

class CircleCollider;

// The engine context: scenes, the frame loop, frame time, the random generator, routines, touch input
// and the platform services. Every frame runs, in order: pending scene load, input, first-frame calls,
// per-frame calls, routines, animators, late per-frame calls, drawing, end of frame.
class Engine {
 public:
  using SceneBuilder = std::function<void(Scene&)>;

  explicit Engine(uint64_t seed = 1);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Registers the builder of a scene by name.
  void RegisterScene(const std::string& name, SceneBuilder builder);
  // Asks for a scene by name; the load completes at the start of the next frame, destroying the old
  // scene and all its objects. Returns false for an unknown name.
  bool LoadScene(const std::string& name);
  // Loads a scene at once when called between frames (program start, tests); inside a frame it waits for
  // the next frame like LoadScene.
  bool LoadSceneNow(const std::string& name);
  // The scene now loaded, or nullptr before the first load.
  Scene* ActiveScene() const { return active_.get(); }
  // The scene whose objects survive scene loads.
  Scene& PersistentScene() { return *persistent_; }
  // Moves a root object into the persistent scene.
  void DontDestroyOnLoad(GameObject& object);
  // Name of the scene a load was asked for and not done yet, or empty.
  const std::string& PendingScene() const { return pendingScene_; }

  // Runs one frame with this frame time.
  void Step(float deltaTime);
  // Runs frames at a fixed step.
  void RunFrames(int count, float step);

  // Frame time of the frame being run.
  float DeltaTime() const { return deltaTime_; }
  // Sum of the frame times so far.
  double Time() const { return time_; }
  // Number of the frame being run (the first frame is 1).
  uint64_t FrameCount() const { return frame_; }

  Random& Rand() { return random_; }
  RoutineScheduler& Routines() { return routines_; }
  TouchInput& Touch() { return touch_; }

  // App pause (true) and resume (false): calls the pause moment of every component.
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }
  // App quit: calls the quit moment of every component once.
  void Quit();
  bool QuitCalled() const { return quitCalled_; }

  // The game asks the program to end (the player confirmed leaving); the program then quits as if its
  // window were closed.
  void RequestExit() { exitRequested_ = true; }
  bool ExitRequested() const { return exitRequested_; }

  // Asks for an object to be destroyed at the end of the frame.
  void Destroy(GameObject& object);

  // Adds a function run at the end of every frame, after the end-of-frame routines (e.g. store flushes).
  int AddEndOfFrameHook(std::function<void()> hook);
  void RemoveEndOfFrameHook(int id);
  // Adds a function run when the app quits, before any component's quit moment (e.g. settling the
  // answers a service still holds for the game).
  int AddQuitHook(std::function<void()> hook);
  void RemoveQuitHook(int id);
  // Sets the drawing step (the window's renderer); empty in headless runs.
  void SetDrawHook(std::function<void()> draw) { draw_ = std::move(draw); }

  // Services owned by this context, one per interface type.
  template <typename T>
  void SetService(std::unique_ptr<T> service) {
    T* raw = service.get();
    services_[std::type_index(typeid(T))] = std::shared_ptr<void>(std::move(service));
    SetServiceSlot(&kServiceKey<T>, raw);
  }
  template <typename T>
  T* Service() const {
    return static_cast<T*>(FindServiceSlot(&kServiceKey<T>));
  }

  // Every active and enabled component in hierarchy order (persistent scene last); rebuilt when the
  // hierarchy changed.
  const std::vector<Component*>& LiveComponents();
  // The live circle colliders, in the same order: what touches and overlaps are tested against.
  const std::vector<CircleCollider*>& LiveColliders();
  // Calls fn for each object of the active and the persistent scene in hierarchy order.
  void ForEachObject(const std::function<void(GameObject&)>& fn) const;

  // Lifecycle plumbing used by GameObject and Component.
  void HierarchyChanged() {
    liveDirty_ = true;
    framesDirty_ = true;
  }
  void SyncLifecycle(GameObject& root);
  void SyncComponent(Component& component);
  // Destroys at once between frames; inside a frame it is deferred to the frame's end like Destroy.
  void DestroyImmediate(GameObject& object);

 private:
  // One object per service type, whose address keys the type's slot in serviceSlots_.
  template <typename T>
  static inline char kServiceKey = 0;
  void SetServiceSlot(const void* key, void* service);
  void* FindServiceSlot(const void* key) const {
    for (const auto& [k, service] : serviceSlots_) {
      if (k == key) return service;
    }
    return nullptr;
  }

  void CommitSceneLoad();
  void ActivateScene(Scene& scene);
  void DestroyScene(std::unique_ptr<Scene> scene);
  void RunStarts();
  void RefreshFrameLists();
  void CommitDestroys();
  void CollectSubtree(GameObject& root, std::vector<Component*>& out) const;
  void DestroyComponents(GameObject& object);

  std::map<std::string, SceneBuilder> builders_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::string pendingScene_;

  Random random_;
  RoutineScheduler routines_;
  TouchInput touch_;

  float deltaTime_ = 0.0f;
  double time_ = 0.0;
  uint64_t frame_ = 0;
  bool paused_ = false;
  bool quitCalled_ = false;
  bool inFrame_ = false;
  bool exitRequested_ = false;

  bool liveDirty_ = true;
  std::vector<Component*> live_;
  std::vector<CircleCollider*> liveColliders_;
  // The live components that keep each per-frame moment, and those not started yet, in the order of
  // live_, rebuilt by RefreshFrameLists after a change of the hierarchy. A component's moments are fixed
  // at construction, so the frame loop walks these short lists instead of every live component.
  bool framesDirty_ = true;
  std::vector<Component*> liveUpdate_;
  std::vector<Component*> liveAnimate_;
  std::vector<Component*> liveLateUpdate_;
  std::vector<Component*> unstarted_;
  std::vector<Component*> scratch_;
  std::vector<Component*> lateScratch_;
  std::vector<GameObject*> toDestroy_;
  std::vector<std::pair<int, std::function<void()>>> endOfFrameHooks_;
  // The frames' copy of the hooks, made again only after a hook was added or removed.
  std::vector<std::pair<int, std::function<void()>>> hookScratch_;
  bool hookScratchStale_ = true;
  std::vector<std::pair<int, std::function<void()>>> quitHooks_;
  int nextHookId_ = 0;
  std::function<void()> draw_;
  std::map<std::type_index, std::shared_ptr<void>> services_;  // owns the services
  // Each service by the address of its type's key: Service() is asked many times a frame.
  std::vector<std::pair<const void*, void*>> serviceSlots_;
};

}  // namespace anvil
