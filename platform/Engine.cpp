/*
 * Drives scenes, component lifecycles and the frame loop. A component is created, enabled and then
 * started, and its flags record which of these calls it has had, so repeated passes do not call it
 * twice. HierarchyChanged marks two cached sets of component lists as stale, and each is rebuilt
 * when next needed. While `inFrame_` is set, scene loads and object destruction wait, because the
 * lists being walked hold raw pointers.
 */
#include "platform/Engine.h"

#include <algorithm>

#include "platform/CircleCollider.h"
#include "platform/Log.h"

namespace anvil {

// The persistent scene has no builder and never passes through ActivateScene, so it is made live
// here; otherwise SyncLifecycle would skip its objects.
Engine::Engine(uint64_t seed) : random_(seed) {
  persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", *this);
  persistent_->live_ = true;
}

// The active scene goes first, so its components' OnDisable and OnDestroy run while the persistent
// objects still exist.
Engine::~Engine() {
  if (active_) DestroyScene(std::move(active_));
  DestroyScene(std::move(persistent_));
}

void Engine::SetServiceSlot(const void* key, void* service) {
  for (auto& slot : serviceSlots_) {
    if (slot.first == key) {
      slot.second = service;
      return;
    }
  }
  serviceSlots_.emplace_back(key, service);
}

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) { builders_[name] = std::move(builder); }

// Only records the name. A second request before the load replaces the first, while an unknown
// name leaves an earlier request standing.
bool Engine::LoadScene(const std::string& name) {
  if (!builders_.count(name)) {
    Log::Error("no scene named \"" + name + "\"");
    return false;
  }
  pendingScene_ = name;
  return true;
}

bool Engine::LoadSceneNow(const std::string& name) {
  if (!LoadScene(name)) return false;
  // Inside a frame the old scene's components are still being called: the load waits for the next frame.
  if (!inFrame_) CommitSceneLoad();
  return true;
}

void Engine::CommitSceneLoad() {
  if (pendingScene_.empty()) return;
  // The request is taken and cleared before any teardown or building, so a LoadScene call made
  // during those steps stays pending for the next load.
  const std::string name = std::move(pendingScene_);
  pendingScene_.clear();
  if (active_) DestroyScene(std::move(active_));
  auto scene = std::make_unique<Scene>(name, *this);
  Scene& ref = *scene;
  active_ = std::move(scene);
  // The scene is not live while its builder runs, so SyncLifecycle makes no lifecycle calls on
  // half-built objects; ActivateScene makes them afterwards.
  builders_[name](ref);
  ActivateScene(ref);
}

void Engine::ActivateScene(Scene& scene) {
  scene.live_ = true;
  HierarchyChanged();
  std::vector<Component*> all;
  for (auto& root : scene.roots_) {
    root->RefreshHierarchyFlag(true);
    CollectSubtree(*root, all);
  }
  // Every creation, then every enable, before any first-frame call.
  for (Component* c : all) {
    // Components on inactive objects are left uncreated; SyncLifecycle creates them when their
    // object first becomes active. Finishing this pass before the enables lets an OnEnable count
    // on the other active components having been created.
    if (!c->created_ && !c->destroyed_ && c->object_->activeInHierarchy_) {
      c->created_ = true;
      c->OnCreate();
    }
  }
  for (Component* c : all) SyncComponent(*c);
}

// Must run outside a frame: the loop ends only because DestroyImmediate removes the front root
// each time, and inside a frame it would merely queue it.
void Engine::DestroyScene(std::unique_ptr<Scene> scene) {
  if (!scene) return;
  while (!scene->roots_.empty()) DestroyImmediate(*scene->roots_.front());
  scene.reset();
  HierarchyChanged();
}

// Only a root can change scenes, so a child is unparented first. Ownership then passes through
// `owned` from the old scene's root list to the persistent one.
void Engine::DontDestroyOnLoad(GameObject& object) {
  if (object.parent_) object.SetParent(nullptr, true);
  if (&object.GetScene() == persistent_.get()) return;
  auto owned = object.scene_->DetachRoot(object);
  if (!owned) return;
  object.MoveToScene(*persistent_);
  persistent_->AdoptRoot(std::move(owned));
  HierarchyChanged();
}

void Engine::CollectSubtree(GameObject& root, std::vector<Component*>& out) const {
  for (auto& c : root.components_) out.push_back(c.get());
  for (auto& child : root.children_) CollectSubtree(*child, out);
}

// Brings a subtree in line after its activity or parent changed. In a scene not yet live only the
// flags are refreshed. Routines stop when the object is inactive, not when just the component is
// disabled.
void Engine::SyncLifecycle(GameObject& root) {
  root.RefreshHierarchyFlag(root.parent_ ? root.parent_->activeInHierarchy_ : true);
  if (!root.scene_->live_) return;
  HierarchyChanged();
  std::vector<Component*> subtree;
  CollectSubtree(root, subtree);
  for (Component* c : subtree) {
    if (!c->created_ && !c->destroyed_ && c->object_->activeInHierarchy_) {
      c->created_ = true;
      c->OnCreate();
    }
  }
  for (Component* c : subtree) SyncComponent(*c);
  for (Component* c : subtree) {
    if (!c->object_->activeInHierarchy_) routines_.StopAll(c);
  }
}

// Acts only when the wanted state differs from `enabledNow_`, so calling it again without a change
// does nothing. The flag and the frame count are updated before the callback, which may itself
// change the hierarchy.
void Engine::SyncComponent(Component& c) {
  const bool want = !c.destroyed_ && c.created_ && c.enabled_ && c.object_->activeInHierarchy_ &&
                    c.object_->scene_->live_;
  if (want && !c.enabledNow_) {
    c.enabledNow_ = true;
    if (c.WantsFrames()) c.object_->AddFrameComponents(1);
    HierarchyChanged();
    c.OnEnable();
  } else if (!want && c.enabledNow_) {
    c.enabledNow_ = false;
    if (c.WantsFrames()) c.object_->AddFrameComponents(-1);
    HierarchyChanged();
    c.OnDisable();
  }
}

// The flag keeps an object from being queued twice. Until the end of the frame the object stays
// live and its components are still called.
void Engine::Destroy(GameObject& object) {
  if (object.destroyRequested_) return;
  object.destroyRequested_ = true;
  toDestroy_.push_back(&object);
}

// Disables the whole subtree before destroying any of it. Components never created get no
// OnDestroy, and the second StopAll catches routines started by a later OnDisable or by OnDestroy.
void Engine::DestroyComponents(GameObject& object) {
  std::vector<Component*> subtree;
  CollectSubtree(object, subtree);
  for (Component* c : subtree) {
    if (c->enabledNow_) {
      c->enabledNow_ = false;
      if (c->WantsFrames()) c->object_->AddFrameComponents(-1);
      c->OnDisable();
    }
    routines_.StopAll(c);
  }
  for (Component* c : subtree) {
    if (c->destroyed_) continue;
    c->destroyed_ = true;
    if (c->created_) c->OnDestroy();
    c->DetachAllHandlers();
    routines_.StopAll(c);
  }
}

void Engine::DestroyImmediate(GameObject& object) {
  if (inFrame_) {
    // The frame's lists still point at the object's components: it goes at the end of the frame.
    Destroy(object);
    return;
  }
  DestroyComponents(object);
  HierarchyChanged();
  std::unique_ptr<GameObject> owned;
  if (object.parent_) {
    // Takes whatever the subtree still counts out of the parent's frame count, since
    // RefreshFrameLists uses that count to decide which subtrees to skip.
    object.parent_->AddFrameComponents(-object.frameComponents_);
    auto& siblings = object.parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == &object; });
    if (it != siblings.end()) {
      owned = std::move(*it);
      siblings.erase(it);
    }
  } else {
    owned = object.scene_->DetachRoot(object);
  }
  // `owned` goes out of scope here and frees the object with its children.
}

// Needs `inFrame_` to be false, or DestroyImmediate would queue the objects again. If a parent and
// its child are both queued in that order, freeing the parent frees the child, whose handle then
// gives null.
void Engine::CommitDestroys() {
  if (toDestroy_.empty()) return;
  // Handles guard against an object freed with a parent destroyed earlier in the same list.
  std::vector<Handle<GameObject>> pending;
  pending.reserve(toDestroy_.size());
  for (GameObject* o : toDestroy_) pending.emplace_back(o);
  toDestroy_.clear();
  for (auto& h : pending) {
    if (GameObject* o = h.Get()) DestroyImmediate(*o);
  }
}

// The returned list is rewritten by the next rebuild, so callers that run component callbacks
// while walking it take a copy.
const std::vector<Component*>& Engine::LiveComponents() {
  if (!liveDirty_) return live_;
  liveDirty_ = false;
  live_.clear();
  liveColliders_.clear();
  auto visit = [this](auto&& self, GameObject& o) -> void {
    if (!o.activeInHierarchy_) return;
    for (auto& c : o.components_) {
      if (!c->enabledNow_ || c->destroyed_) continue;
      live_.push_back(c.get());
      if (auto* collider = ComponentCast<CircleCollider>(c.get())) liveColliders_.push_back(collider);
    }
    for (auto& child : o.children_) self(self, *child);
  };
  if (active_) {
    for (auto& root : active_->roots_) visit(visit, *root);
  }
  for (auto& root : persistent_->roots_) visit(visit, *root);
  return live_;
}

const std::vector<CircleCollider*>& Engine::LiveColliders() {
  // Called for its side effect: the same walk refills `liveColliders_` when the hierarchy has
  // changed.
  LiveComponents();
  return liveColliders_;
}

void Engine::RefreshFrameLists() {
  if (!framesDirty_) return;
  framesDirty_ = false;
  liveUpdate_.clear();
  liveAnimate_.clear();
  liveLateUpdate_.clear();
  unstarted_.clear();
  // The same walk as LiveComponents, leaving out the subtrees that hold no component the frame loop sees.
  auto visit = [this](auto&& self, GameObject& o) -> void {
    // A count of 0 skips the object and all its descendants, so a large subtree of plain scenery
    // costs a single test.
    if (!o.activeInHierarchy_ || o.frameComponents_ == 0) return;
    for (auto& c : o.components_) {
      if (c->enabledNow_ && !c->destroyed_) {
        Component* live = c.get();
        if (live->phases_ & Component::kUpdate) liveUpdate_.push_back(live);
        if (live->phases_ & Component::kAnimate) liveAnimate_.push_back(live);
        if (live->phases_ & Component::kLateUpdate) liveLateUpdate_.push_back(live);
        if (!live->started_) unstarted_.push_back(live);
      }
    }
    for (auto& child : o.children_) self(self, *child);
  };
  if (active_) {
    for (auto& root : active_->roots_) visit(visit, *root);
  }
  for (auto& root : persistent_->roots_) visit(visit, *root);
}

void Engine::ForEachObject(const std::function<void(GameObject&)>& fn) const {
  if (active_) active_->ForEachObject(fn);
  persistent_->ForEachObject(fn);
}

void Engine::RunStarts() {
  // A component is started once; one that goes live later comes with a rebuild of the lists, so the
  // live components not started are always among unstarted_.
  RefreshFrameLists();
  if (unstarted_.empty()) return;
  scratch_ = unstarted_;
  for (Component* c : scratch_) {
    // Checked again because an earlier OnStart may have disabled this component; it then stays in
    // `unstarted_` for a later frame.
    if (!c->started_ && c->IsActiveAndEnabled()) {
      c->started_ = true;
      // A component without per-frame phases was counted only so that this walk would reach it for
      // its OnStart, so it now leaves the count.
      if (c->phases_ == 0) c->object_->AddFrameComponents(-1);
      c->OnStart();
    }
  }
  std::erase_if(unstarted_, [](const Component* c) { return c->started_; });
}

void Engine::Step(float deltaTime) {
  // Runs before `inFrame_` is set, because tearing down the old scene needs immediate destruction.
  CommitSceneLoad();
  inFrame_ = true;
  ++frame_;
  deltaTime_ = deltaTime;
  time_ += deltaTime;

  touch_.Process(*this);
  RunStarts();

  RefreshFrameLists();
  scratch_ = liveUpdate_;
  for (Component* c : scratch_) {
    // A component that went live during the OnStart calls is already listed but not started; its
    // OnUpdate waits until the next frame has started it.
    if (c->started_ && c->IsActiveAndEnabled()) c->OnUpdate();
  }
  routines_.ResumeFrame(frame_, deltaTime);
  // The animator step and the late step both run over the components live after the routines.
  RefreshFrameLists();
  scratch_ = liveAnimate_;
  // Copied before the animators run, so a component that goes live during OnAnimate gets no late
  // call this frame.
  lateScratch_ = liveLateUpdate_;
  for (Component* c : scratch_) {
    if (c->IsActiveAndEnabled()) c->OnAnimate(deltaTime);
  }
  for (Component* c : lateScratch_) {
    if (c->started_ && c->IsActiveAndEnabled()) c->OnLateUpdate();
  }
  if (draw_) draw_();
  routines_.ResumeEndOfFrame(frame_);
  // Cleared before CommitDestroys, so the queued objects are really freed and no longer deferred.
  inFrame_ = false;
  CommitDestroys();
  // A hook may add or remove hooks: the frame runs the list as it was.
  if (hookScratchStale_) {
    hookScratch_ = endOfFrameHooks_;
    hookScratchStale_ = false;
  }
  for (const auto& hook : hookScratch_) hook.second();
}

void Engine::RunFrames(int count, float step) {
  for (int i = 0; i < count; ++i) Step(step);
}

void Engine::SetPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  // A copy, because OnPause may change the hierarchy and cause `live_` to be rebuilt during the
  // loop.
  const std::vector<Component*> live = LiveComponents();
  for (Component* c : live) {
    if (c->IsActiveAndEnabled()) c->OnPause(paused);
  }
}

void Engine::Quit() {
  if (quitCalled_) return;
  quitCalled_ = true;
  const auto hooks = quitHooks_;
  for (const auto& hook : hooks) hook.second();
  // Taken after the hooks have run, so components they enabled or disabled are treated
  // accordingly.
  const std::vector<Component*> live = LiveComponents();
  for (Component* c : live) {
    if (c->IsActiveAndEnabled()) c->OnQuit();
  }
}

// Ids start at 1 and share one counter with the quit hooks: an end-of-frame hook given 1 may be
// followed by a quit hook given 2.
int Engine::AddEndOfFrameHook(std::function<void()> hook) {
  endOfFrameHooks_.emplace_back(++nextHookId_, std::move(hook));
  hookScratchStale_ = true;
  return nextHookId_;
}

// An unknown id removes nothing and leaves the frames' copy of the list valid.
void Engine::RemoveEndOfFrameHook(int id) {
  if (std::erase_if(endOfFrameHooks_, [id](const auto& h) { return h.first == id; }) > 0) hookScratchStale_ = true;
}

int Engine::AddQuitHook(std::function<void()> hook) {
  quitHooks_.emplace_back(++nextHookId_, std::move(hook));
  return nextHookId_;
}

void Engine::RemoveQuitHook(int id) {
  std::erase_if(quitHooks_, [id](const auto& h) { return h.first == id; });
}

}  // namespace anvil
