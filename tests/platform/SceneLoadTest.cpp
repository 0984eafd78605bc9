/*
 * Checks how an Engine swaps scenes: a load by name takes effect in the next Step, an unregistered
 * name is refused, and an object moved to the persistent scene outlives the swap. Recorder keeps a
 * raw pointer to the journal, so the journal is declared before the engine and outlives it.
 */
#include <gtest/gtest.h>

#include "TestScene.h"

namespace anvil {
namespace {

using test::kStep;
using test::Recorder;

TEST(SceneLoad, LoadByNameCompletesOnALaterFrameAndDestroysEveryOldObject) {
  std::vector<std::string> j;
  Engine engine(1);
  engine.RegisterScene("First", [&](Scene& s) {
    auto& a = s.CreateObject("A");
    a.AddComponent<Recorder>(&j, "a");
    a.CreateChild("A2").AddComponent<Recorder>(&j, "a2");
    auto& hidden = s.CreateObject("Hidden");
    hidden.AddComponent<Recorder>(&j, "hidden");
    hidden.SetActive(false);
  });
  engine.RegisterScene("Second", [&](Scene& s) { s.CreateObject("B").AddComponent<Recorder>(&j, "b"); });
  engine.LoadSceneNow("First");
  engine.Step(kStep);
  // Handles turn false once their object is destroyed, so they can still be tested after the load,
  // when raw pointers would dangle.
  Handle<GameObject> a(engine.ActiveScene()->Find("A"));
  Handle<GameObject> hidden(engine.ActiveScene()->Find("Hidden"));

  EXPECT_TRUE(engine.LoadScene("Second"));
  EXPECT_EQ(engine.ActiveScene()->Name(), "First");  // not yet
  // Drops the moments of the first scene's own start, leaving just those of the load frame.
  j.clear();
  engine.Step(kStep);
  EXPECT_EQ(engine.ActiveScene()->Name(), "Second");
  EXPECT_FALSE(a);
  EXPECT_FALSE(hidden);
  // The never-activated object had no moments at all, so it gets no destroy either.
  EXPECT_EQ(j, (std::vector<std::string>{"a:disable", "a2:disable", "a:destroy", "a2:destroy", "b:create",
                                         "b:enable", "b:start", "b:update", "b:late"}));
}

TEST(SceneLoad, UnknownSceneNameIsRefusedAndTheSceneStays) {
  Engine engine(1);
  engine.RegisterScene("Only", [](Scene& s) { s.CreateObject("X"); });
  engine.LoadSceneNow("Only");
  EXPECT_FALSE(engine.LoadScene("Nope"));
  engine.Step(kStep);
  EXPECT_EQ(engine.ActiveScene()->Name(), "Only");
}

TEST(SceneLoad, PersistentObjectsSurviveALoad) {
  std::vector<std::string> j;
  Engine engine(1);
  engine.RegisterScene("S", [&](Scene& s) {
    auto& keep = s.CreateObject("Keep");
    keep.AddComponent<Recorder>(&j, "keep");
  });
  engine.LoadSceneNow("S");
  GameObject* keep = engine.ActiveScene()->Find("Keep");
  engine.DontDestroyOnLoad(*keep);
  // Runs the same builder again, so a second Keep appears in the new active scene while the first
  // stays persistent.
  engine.LoadScene("S");
  engine.Step(kStep);
  EXPECT_EQ(engine.PersistentScene().Find("Keep"), keep);
  EXPECT_NE(engine.ActiveScene()->Find("Keep"), nullptr);  // the new scene's own copy
  // Both copies journal under the label "keep", so zero covers the old object and the new one.
  EXPECT_EQ(std::count(j.begin(), j.end(), "keep:destroy"), 0);
}

}  // namespace
}  // namespace anvil
