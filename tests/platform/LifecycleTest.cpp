/*
 * Builds small scenes and checks the order in which components are told of creation, enabling,
 * frames, disabling, destruction, pausing and quitting. Recorder components append "tag:event"
 * strings to one shared vector, so comparing that vector with a list checks both what ran and in
 * what order. A scene is built inside the lambda given to LoadTestScene, and frames are then
 * advanced by engine.Step; pointers captured in the lambda are used after the load. The vector is
 * declared ahead of the engine and so outlives the recorders that point to it. The last two tests
 * need no recorder: one follows positions through parents, the other looks components up by class.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TestScene.h"
#include "platform/Canvas.h"
#include "platform/RectTransform.h"

namespace anvil {
namespace {

using test::kStep;
using test::LoadTestScene;
using test::Recorder;

// Each phase runs through the whole scene before the next one begins. Within a phase the walk goes
// object by object, components in the order they were added, then children, then the next root
// object: a1, a2, c, b.
TEST(Lifecycle, LoadedSceneCreatesAndEnablesEverythingBeforeAnyFirstFrameCall) {
  std::vector<std::string> j;
  Engine engine(1);
  LoadTestScene(engine, [&](Scene& s) {
    auto& a = s.CreateObject("A");
    a.AddComponent<Recorder>(&j, "a1");
    a.AddComponent<Recorder>(&j, "a2");
    auto& child = a.CreateChild("Child");
    child.AddComponent<Recorder>(&j, "c");
    s.CreateObject("B").AddComponent<Recorder>(&j, "b");
  });
  // Nothing ran while the scene was being built; creation and enable ran at load.
  EXPECT_EQ(j, (std::vector<std::string>{"a1:create", "a2:create", "c:create", "b:create", "a1:enable",
                                         "a2:enable", "c:enable", "b:enable"}));
  // Emptied so that the next comparison holds only what the first frame adds.
  j.clear();
  engine.Step(kStep);
  EXPECT_EQ(j, (std::vector<std::string>{"a1:start", "a2:start", "c:start", "b:start", "a1:update", "a2:update",
                                         "c:update", "b:update", "a1:late", "a2:late", "c:late", "b:late"}));
}

// Creation is tied to the first activation and happens once; enable and disable follow each later
// switch; start waits for a frame in which the object is active.
TEST(Lifecycle, InactiveObjectIsCreatedOnlyWhenFirstActivated) {
  std::vector<std::string> j;
  Engine engine(1);
  GameObject* hidden = nullptr;
  LoadTestScene(engine, [&](Scene& s) {
    hidden = &s.CreateObject("Hidden");
    hidden->AddComponent<Recorder>(&j, "h");
    // Switched off while the scene is still being built, so the load already finds it inactive and
    // skips its create and enable.
    hidden->SetActive(false);
  });
  engine.Step(kStep);
  EXPECT_TRUE(j.empty());
  hidden->SetActive(true);
  EXPECT_EQ(j, (std::vector<std::string>{"h:create", "h:enable"}));
  // An off and on between frames adds a disable and an enable but no second create, and the start
  // still comes once, in the following Step.
  hidden->SetActive(false);
  hidden->SetActive(true);
  engine.Step(kStep);
  EXPECT_EQ(j, (std::vector<std::string>{"h:create", "h:enable", "h:disable", "h:enable", "h:start", "h:update",
                                         "h:late"}));
}

// Active state has two sides: an object's own switch and the state it gets from its parents. A
// component has a further switch of its own, and frames need all of them on.
TEST(Lifecycle, DeactivatingAParentDisablesTheSubtreeAndDisabledComponentSkipsFrames) {
  std::vector<std::string> j;
  Engine engine(1);
  GameObject* parent = nullptr;
  Recorder* childRec = nullptr;
  LoadTestScene(engine, [&](Scene& s) {
    parent = &s.CreateObject("P");
    childRec = &parent->CreateChild("C").AddComponent<Recorder>(&j, "c");
  });
  engine.Step(kStep);
  j.clear();
  parent->SetActive(false);
  EXPECT_EQ(j, std::vector<std::string>{"c:disable"});
  // The child's own switch is untouched by its parent, so it comes back by itself when the parent
  // is activated again.
  EXPECT_FALSE(childRec->gameObject().ActiveInHierarchy());
  EXPECT_TRUE(childRec->gameObject().ActiveSelf());
  parent->SetActive(true);
  // The parent is active again here, so the silence in the next frame is due to the component's
  // own switch alone.
  childRec->SetEnabled(false);
  j.clear();
  engine.Step(kStep);
  EXPECT_TRUE(j.empty());
}

// Destroy only marks the object. It and its child still get the update and late calls of the
// running frame, and then both are disabled before either is destroyed.
TEST(Lifecycle, DestroyRunsAtEndOfFrameWithDisableThenDestroy) {
  std::vector<std::string> j;
  Engine engine(1);
  GameObject* doomed = nullptr;
  LoadTestScene(engine, [&](Scene& s) {
    doomed = &s.CreateObject("Doomed");
    doomed->AddComponent<Recorder>(&j, "d");
    doomed->CreateChild("Kid").AddComponent<Recorder>(&j, "k");
  });
  // The raw pointer cannot tell that its object is gone, while the handle turns false once the
  // object is destroyed.
  Handle<GameObject> handle(doomed);
  engine.Step(kStep);
  j.clear();
  engine.Destroy(*doomed);
  EXPECT_TRUE(handle);  // still there until the frame ends
  engine.Step(kStep);
  EXPECT_FALSE(handle);
  EXPECT_EQ(j, (std::vector<std::string>{"d:update", "k:update", "d:late", "k:late", "d:disable", "k:disable",
                                         "d:destroy", "k:destroy"}));
  EXPECT_EQ(engine.ActiveScene()->Find("Doomed"), nullptr);
}

// On a live object AddComponent creates and enables at once, without a Step; only start is left
// for the next frame.
TEST(Lifecycle, ComponentAddedToLiveObjectIsCreatedAndStartsNextFrame) {
  std::vector<std::string> j;
  Engine engine(1);
  LoadTestScene(engine, [](Scene& s) { s.CreateObject("Host"); });
  auto* host = engine.ActiveScene()->Find("Host");
  host->AddComponent<Recorder>(&j, "n");
  EXPECT_EQ(j, (std::vector<std::string>{"n:create", "n:enable"}));
  engine.Step(kStep);
  EXPECT_EQ(j[2], "n:start");
}

// A repeated call with an unchanged state sends nothing, for pausing as well as for quitting, and
// the inactive object hears none of it.
TEST(Lifecycle, PauseResumeAndQuitReachActiveComponentsOnly) {
  std::vector<std::string> j;
  Engine engine(1);
  LoadTestScene(engine, [&](Scene& s) {
    s.CreateObject("On").AddComponent<Recorder>(&j, "on");
    auto& off = s.CreateObject("Off");
    off.AddComponent<Recorder>(&j, "off");
    off.SetActive(false);
  });
  j.clear();
  engine.SetPaused(true);
  engine.SetPaused(true);  // no second call for the same state
  engine.SetPaused(false);
  engine.Quit();
  engine.Quit();
  EXPECT_EQ(j, (std::vector<std::string>{"on:pause", "on:resume", "on:quit"}));
}

// The builder runs in full before any component is created, so the child's events take their
// normal place after the parent's. The template's name wins over one set by the builder, which is
// why the path below says Coin.
TEST(Lifecycle, InstantiatedTemplateCarriesItsNameAndIsBuiltBeforeCreation) {
  std::vector<std::string> j;
  Engine engine(1);
  LoadTestScene(engine, [](Scene& s) { s.CreateObject("Root"); });
  auto prefab = MakePrefab("Coin", [&](GameObject& o) {
    o.AddComponent<Recorder>(&j, "coin");
    o.CreateChild("Shine").AddComponent<Recorder>(&j, "shine");
    o.SetName("renamed by builder");
  });
  Scene& scene = *engine.ActiveScene();
  GameObject& coin = scene.Instantiate(*prefab, scene.Find("Root"));
  EXPECT_EQ(coin.Name(), "Coin");
  EXPECT_EQ(j, (std::vector<std::string>{"coin:create", "shine:create", "coin:enable", "shine:enable"}));
  EXPECT_EQ(scene.Find("Root/Coin/Shine"), coin.Find("Shine"));
}

// A world position is the parent's position plus the local one times the parent's scale: 10 + 2 *
// 1 = 12 and 5 + 2 * -1 = 3.
TEST(Lifecycle, WorldPositionFollowsParents) {
  Engine engine(1);
  LoadTestScene(engine, [](Scene& s) {
    auto& p = s.CreateObject("P");
    p.SetLocalPosition({10, 5});
    p.SetLocalScale({2, 2});
    p.CreateChild("C").SetLocalPosition({1, -1});
  });
  auto* c = engine.ActiveScene()->Find("P/C");
  EXPECT_EQ(c->Position(), Vec2(12, 3));
  // Setting a world position solves for the local one: (0 - 10) / 2 = -5 and (0 - 5) / 2 = -2.5.
  c->SetPosition({0, 0});
  EXPECT_EQ(c->LocalPosition(), Vec2(-5, -2.5f));
  GameObject& other = engine.ActiveScene()->CreateObject("Other");
  other.SetLocalPosition({100, 100});
  // With true as the second argument the world position is kept, so the child stays at (0, 0)
  // although its new parent stands at (100, 100).
  c->SetParent(&other, true);
  EXPECT_EQ(c->Position(), Vec2(0, 0));
  EXPECT_EQ(engine.ActiveScene()->Find("Other/C"), c);
}

// Three levels of components: lookups by a base class find its derived classes, lookups by a final class
// only that class.
class Part : public Component {};
class Gear : public Part {};
class Cog final : public Gear {};

// The expected pointers are taken by index from Components(), so the lookups are checked against
// the order of adding and not against each other.
TEST(Lifecycle, ComponentsAreFoundByTheirClassOrAnyBaseOfIt) {
  Engine engine;
  GameObject* root = nullptr;
  GameObject* child = nullptr;
  test::LoadTestScene(engine, [&](Scene& scene) {
    root = &scene.CreateObject("Root");
    root->AddComponent<Gear>();
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    child = &root->CreateChild("Child");
    child->AddComponent<Part>();
    child->AddComponent<Cog>();
  });
  struct Case {
    const char* what;
    Component* found;
    Component* expected;
  };
  // Root holds Gear, RectTransform, Canvas at 0 to 2, and the child holds Part, Cog at 0 and 1.
  // Changing the order of the AddComponent calls above breaks these indexes.
  const auto& rootParts = root->Components();
  const auto& childParts = child->Components();
  const Case cases[] = {
      {"base on root", root->GetComponent<Part>(), rootParts[0].get()},
      {"middle on root", root->GetComponent<Gear>(), rootParts[0].get()},
      {"final class absent from root", root->GetComponent<Cog>(), nullptr},
      {"final engine class", root->GetComponent<Canvas>(), rootParts[2].get()},
      {"final engine class absent", child->GetComponent<Canvas>(), nullptr},
      {"middle on child skips the plain base", child->GetComponent<Gear>(), childParts[1].get()},
      {"final class on child", child->GetComponent<Cog>(), childParts[1].get()},
      {"final class in children", root->GetComponentInChildren<Cog>(), childParts[1].get()},
      {"final class in parents", child->GetComponentInParent<Canvas>(), rootParts[2].get()},
      {"final class on the object itself, asked of its parents", child->GetComponentInParent<Cog>(), childParts[1].get()},
  };
  for (const Case& c : cases) EXPECT_EQ(c.found, c.expected) << c.what;
  // The element type of the vector picks the class that is looked for. Parts come back parent
  // first, then the child's in the order added.
  std::vector<Part*> parts;
  root->GetComponentsInChildren(parts);
  EXPECT_EQ(parts, (std::vector<Part*>{root->GetComponent<Gear>(), child->GetComponent<Part>(), child->GetComponent<Cog>()}));
  std::vector<Cog*> cogs;
  root->GetComponentsInChildren(cogs);
  EXPECT_EQ(cogs.size(), 1u);
}

}  // namespace
}  // namespace anvil
