#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "TestScene.h"
#include "platform/Prefab.h"
#include "platform/Scene.h"

namespace anvil {
namespace {

using test::kStep;
using test::LoadTestScene;

// Records its first-frame and per-frame moments; which per-frame moments it keeps is chosen when it is made.
class Probe : public Component {
 public:
  Probe(std::vector<std::string>* journal, std::string label, unsigned phases)
      : journal_(journal), label_(std::move(label)) {
    SetPhases(phases);
  }
  void OnStart() override {
    started = true;
    Note("start");
  }
  void OnUpdate() override { Note("update"); }
  void OnAnimate(float) override { Note("animate"); }
  void OnLateUpdate() override { Note("late"); }
  const std::string& Label() const { return label_; }
  bool started = false;

 private:
  void Note(const char* what) { journal_->push_back(label_ + ":" + what); }
  std::vector<std::string>* journal_;
  std::string label_;
};

// The frame a scene of probes must run, read from the hierarchy as it stands before the frame: the first
// frames of live probes not started yet, then each per-frame moment over the live probes that keep it, each
// in hierarchy order.
std::vector<std::string> ExpectedFrame(const Scene& scene) {
  std::vector<Probe*> live;
  scene.ForEachObject([&](GameObject& o) {
    if (!o.ActiveInHierarchy()) return;
    for (const auto& c : o.Components()) {
      if (auto* p = dynamic_cast<Probe*>(c.get()); p && p->IsActiveAndEnabled()) live.push_back(p);
    }
  });
  std::vector<std::string> out;
  for (Probe* p : live) {
    if (!p->started) out.push_back(p->Label() + ":start");
  }
  const std::pair<unsigned, const char*> moments[] = {
      {Component::kUpdate, "update"}, {Component::kAnimate, "animate"}, {Component::kLateUpdate, "late"}};
  for (const auto& [bit, name] : moments) {
    for (Probe* p : live) {
      if (p->Phases() & bit) out.push_back(p->Label() + ":" + name);
    }
  }
  return out;
}

// Every object of the scene, in hierarchy order.
std::vector<GameObject*> Objects(const Scene& scene) {
  std::vector<GameObject*> out;
  scene.ForEachObject([&](GameObject& o) { out.push_back(&o); });
  return out;
}

bool IsInside(const GameObject* o, const GameObject* ancestor) {
  for (; o; o = o->Parent()) {
    if (o == ancestor) return true;
  }
  return false;
}

// The hierarchy is changed at random between frames (objects made, templates placed, components added, objects
// shown, hidden, moved under other parents, reordered, destroyed, components switched off and on), and every
// frame runs the moments of exactly the live components, in hierarchy order.
TEST(FrameOrder, EveryFrameReachesTheLiveComponentsInHierarchyOrderWhateverChanged) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    auto pick = [&](size_t n) { return static_cast<size_t>(std::uniform_int_distribution<size_t>(0, n - 1)(random)); };
    std::vector<std::string> journal;
    Engine engine(seed);
    int made = 0;
    auto label = [&] { return "p" + std::to_string(made++); };
    auto phases = [&] { return static_cast<unsigned>(pick(8)); };
    LoadTestScene(engine, [&](Scene& s) {
      for (int i = 0; i < 3; ++i) s.CreateObject("Root" + std::to_string(i)).AddComponent<Probe>(&journal, label(), phases());
    });
    Scene& scene = *engine.ActiveScene();
    const GameObject* keep = scene.Find("Root0");  // never destroyed, so the scene always has an object
    const PrefabRef prefab = MakePrefab("Fx", [&](GameObject& o) {
      o.AddComponent<Probe>(&journal, label(), phases());
      o.CreateChild("Part").AddComponent<Probe>(&journal, label(), 0u);
    });

    for (int frame = 0; frame < 400; ++frame) {
      for (int change = static_cast<int>(pick(4)); change > 0; --change) {
        std::vector<GameObject*> objects = Objects(scene);
        GameObject* o = objects[pick(objects.size())];
        switch (pick(9)) {
          case 0:
            o->CreateChild("C").SetActive(pick(2) == 0);
            break;
          case 1:
            scene.Instantiate(*prefab, pick(2) ? o : nullptr);
            break;
          case 2:
            o->AddComponent<Probe>(&journal, label(), phases());
            break;
          case 3:
            o->SetActive(!o->ActiveSelf());
            break;
          case 4: {
            GameObject* to = objects[pick(objects.size())];
            o->SetParent(IsInside(to, o) || pick(4) == 0 ? nullptr : to);
            break;
          }
          case 5:
            o->SetAsLastSibling();
            break;
          case 6:
            if (!IsInside(keep, o)) engine.DestroyImmediate(*o);
            break;
          case 7:
            for (const auto& c : o->Components()) c->SetEnabled(!c->Enabled());
            break;
          default:
            break;
        }
      }
      const std::vector<std::string> expected = ExpectedFrame(scene);
      journal.clear();
      engine.Step(kStep);
      ASSERT_EQ(journal, expected) << "frame " << frame;
    }
  }
}

// End-of-frame hooks run in the order they were added, each frame the list as it stood when the frame's
// hooks began: a hook added by a hook runs from the next frame on, one removed by a hook still runs in that
// frame and never after.
TEST(FrameOrder, EndOfFrameHooksRunTheListAsItStoodWhenTheFrameBegan) {
  Engine engine(1);
  LoadTestScene(engine, [](Scene& s) { s.CreateObject("Root"); });
  std::vector<std::string> heard;
  int late = 0;
  int third = 0;
  int frame = 0;
  engine.AddEndOfFrameHook([&] {
    heard.push_back(std::to_string(frame) + ":first");
    if (frame == 1) late = engine.AddEndOfFrameHook([&] { heard.push_back(std::to_string(frame) + ":late"); });
    if (frame == 2) engine.RemoveEndOfFrameHook(third);
    if (frame == 3) engine.RemoveEndOfFrameHook(late);
  });
  engine.AddEndOfFrameHook([&] { heard.push_back(std::to_string(frame) + ":second"); });
  third = engine.AddEndOfFrameHook([&] { heard.push_back(std::to_string(frame) + ":third"); });
  for (frame = 0; frame < 5; ++frame) engine.Step(kStep);
  const std::vector<std::string> expected = {
      "0:first", "0:second", "0:third",                //
      "1:first", "1:second", "1:third",                // "late" added here runs from frame 2
      "2:first", "2:second", "2:third", "2:late",      // "third" removed here still runs in frame 2
      "3:first", "3:second", "3:late",                 // "late" removed here still runs in frame 3
      "4:first", "4:second"};
  EXPECT_EQ(heard, expected);
}

}  // namespace
}  // namespace anvil
