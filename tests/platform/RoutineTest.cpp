/*
 * Runs coroutines on a component and checks in which frame, and at which point of it, they resume.
 * The fixture takes one step first, so tests begin with a frame count of 1 and the next step is
 * frame 2. The routines and the per-frame calls write to one journal, which shows their order
 * against each other. The remaining tests cover what ends a routine: deactivation, destruction, an
 * explicit stop or its own end.
 */
#include <gtest/gtest.h>

#include "TestScene.h"
#include "platform/Log.h"

namespace anvil {
namespace {

using test::kStep;
using test::LoadTestScene;

// A component whose routines write the frame numbers at which they resume.
class Runner : public Component {
 public:
  std::vector<std::string> journal;

  // Runs up to the wait as soon as it is started. The label is taken by value because the
  // coroutine keeps its parameters across waits, where a reference to a temporary would dangle.
  Routine WaitOnce(float seconds, std::string label) {
    journal.push_back(label + ":began@" + std::to_string(GetEngine().FrameCount()));
    co_await Wait(seconds);
    journal.push_back(label + ":resumed@" + std::to_string(GetEngine().FrameCount()));
  }
  // Has no end of its own, so it runs until something stops it. It waits before it writes, so
  // starting it leaves no line.
  Routine Ticker(std::string label) {
    for (;;) {
      co_await NextFrame();
      journal.push_back(label + "@" + std::to_string(GetEngine().FrameCount()));
    }
  }
  Routine Child(std::string label) {
    co_await Wait(0.1f);
    journal.push_back(label + ":child-done@" + std::to_string(GetEngine().FrameCount()));
  }
  // Awaits another routine directly, without StartRoutine.
  Routine Parent() {
    co_await Child("c");
    journal.push_back("parent-after-child@" + std::to_string(GetEngine().FrameCount()));
  }
  Routine AtEnd() {
    co_await EndOfFrame();
    journal.push_back("end-of-frame");
  }
  void OnUpdate() override { journal.push_back("update"); }
  void OnLateUpdate() override { journal.push_back("late"); }
};

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadTestScene(engine, [&](Scene& s) {
      auto& p = s.CreateObject("Parent");
      // The runner sits on a child object, so that tests can deactivate either the object itself
      // or its parent.
      runner = &p.CreateChild("Runner").AddComponent<Runner>();
    });
    engine.Step(kStep);  // frame 1: first-frame calls
    runner->journal.clear();
  }
  // The journal without the per-frame lines.
  std::vector<std::string> RoutineLines() const {
    std::vector<std::string> out;
    for (const auto& line : runner->journal) {
      if (line != "update" && line != "late") out.push_back(line);
    }
    return out;
  }
  Engine engine{7};
  Runner* runner = nullptr;
};

struct WaitCase {
  // resumeAfterFrames counts steps from the start of the routine; even a wait of zero seconds
  // takes one.
  float seconds;
  int resumeAfterFrames;
};

class WaitFrames : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitFrames, ResumesOnTheFirstFrameWhenTheTimeHasPassed) {
  const auto param = GetParam();
  runner->StartRoutine(runner->WaitOnce(param.seconds, "w"));
  const uint64_t began = engine.FrameCount();
  // Stops one step short of the expected frame, to catch a routine that resumes early. For the
  // case of one frame the loop does not run at all.
  for (int i = 0; i < param.resumeAfterFrames - 1; ++i) engine.Step(kStep);
  EXPECT_EQ(RoutineLines().back(), "w:began@" + std::to_string(began)) << "resumed too early";
  engine.Step(kStep);
  // The table fits sixty steps to the second: 0.25 s is 15 frames, and 0.26 s is 15.6, which
  // rounds up to 16. The 300 s case must hit 18000 exactly, so rounding errors may not add up to a
  // frame.
  EXPECT_EQ(RoutineLines().back(), "w:resumed@" + std::to_string(began + param.resumeAfterFrames));
}

INSTANTIATE_TEST_SUITE_P(Table, WaitFrames,
                         ::testing::Values(WaitCase{0.25f, 15}, WaitCase{0.1f, 6}, WaitCase{1.0f, 60},
                                           WaitCase{0.0f, 1}, WaitCase{0.3f, 18}, WaitCase{300.0f, 18000},
                                           WaitCase{0.26f, 16}));

TEST_F(RoutineTest, RoutinesResumeAfterPerFrameCallsInStartOrder) {
  runner->StartRoutine(runner->Ticker("first"));
  runner->StartRoutine(runner->Ticker("second"));
  engine.Step(kStep);
  // Ordinary waits resume between update and late update, in the order in which the routines were
  // started.
  EXPECT_EQ(runner->journal, (std::vector<std::string>{"update", "first@2", "second@2", "late"}));
}

TEST_F(RoutineTest, EndOfFrameResumesAfterLateUpdate) {
  runner->StartRoutine(runner->AtEnd());
  engine.Step(kStep);
  EXPECT_EQ(runner->journal, (std::vector<std::string>{"update", "late", "end-of-frame"}));
}

TEST_F(RoutineTest, DeactivatingTheObjectOrAParentStopsRoutinesForGood) {
  for (const char* which : {"self", "parent"}) {
    runner->journal.clear();
    runner->StartRoutine(runner->Ticker("t"));
    engine.Step(kStep);
    GameObject& target = std::string(which) == "self" ? runner->gameObject() : *runner->gameObject().Parent();
    target.SetActive(false);
    // The routine is gone as soon as SetActive returns, with no step in between.
    EXPECT_EQ(engine.Routines().RunningCount(runner), 0u) << which;
    target.SetActive(true);
    runner->journal.clear();
    engine.Step(kStep);
    // Activating the object again does not bring the routine back.
    EXPECT_EQ(runner->journal, (std::vector<std::string>{"update", "late"})) << which;
  }
}

TEST_F(RoutineTest, DisablingOnlyTheComponentKeepsRoutinesRunning) {
  runner->StartRoutine(runner->Ticker("t"));
  runner->SetEnabled(false);
  engine.Step(kStep);
  // The disabled component gets no update or late call, but its object is still active, and that
  // is what routines depend on.
  EXPECT_EQ(runner->journal, std::vector<std::string>{"t@2"});
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectDoesNothingAndWarns) {
  runner->gameObject().SetActive(false);
  ScopedLogCapture log;
  // Calling WaitOnce only creates the routine. StartRoutine refuses it before the first line of
  // its body, so not even "began" is written.
  const RoutineId id = runner->StartRoutine(runner->WaitOnce(0.1f, "w"));
  EXPECT_FALSE(id);
  EXPECT_TRUE(runner->journal.empty());  // the body never ran
  EXPECT_TRUE(log.Contains("not active", LogLevel::Warning));
}

TEST_F(RoutineTest, AwaitedRoutineRunsToItsEndBeforeTheCallerGoesOn) {
  runner->StartRoutine(runner->Parent());
  engine.RunFrames(6, kStep);
  // The child's wait of 0.1 s takes six frames from frame 1, hence 7. The parent goes on in that
  // same frame, with no extra frame for the return.
  EXPECT_EQ(RoutineLines(), (std::vector<std::string>{"c:child-done@7", "parent-after-child@7"}));
  EXPECT_EQ(engine.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, DestroyingTheObjectStopsItsRoutines) {
  runner->StartRoutine(runner->Ticker("t"));
  // Takes effect at the end of the next step. After that the runner pointer is dangling, so the
  // checks below count all routines instead of asking by owner.
  engine.Destroy(runner->gameObject());
  engine.Step(kStep);
  EXPECT_EQ(engine.Routines().RunningCount(), 0u);
  engine.Step(kStep);  // must not resume into a freed component
}

// A routine that deactivates its own object goes on to its next wait and is then stopped.
class SelfStopper : public Component {
 public:
  int after = 0;
  Routine Run() {
    co_await NextFrame();
    // Deactivation normally removes the routine at once, but this one is running at the moment and
    // has to reach its next wait first.
    gameObject().SetActive(false);
    ++after;
    co_await NextFrame();
    ++after;
  }
};

TEST_F(RoutineTest, RoutineThatDeactivatesItsOwnObjectIsStoppedSafely) {
  auto& s = runner->gameObject().AddComponent<SelfStopper>();
  s.StartRoutine(s.Run());
  engine.RunFrames(3, kStep);
  // 1 means that the body went on after SetActive but did not get past its second wait.
  EXPECT_EQ(s.after, 1);
  EXPECT_EQ(engine.Routines().RunningCount(&s), 0u);
}

TEST_F(RoutineTest, StopRoutineStopsOnlyThatOne) {
  const RoutineId a = runner->StartRoutine(runner->Ticker("a"));
  runner->StartRoutine(runner->Ticker("b"));
  runner->StopRoutine(a);
  engine.Step(kStep);
  // "a" is stopped before the step, so only "b" resumes.
  EXPECT_EQ(runner->journal, (std::vector<std::string>{"update", "b@2", "late"}));
}

}  // namespace
}  // namespace anvil
