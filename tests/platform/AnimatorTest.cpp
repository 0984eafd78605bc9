/*
 * Checks the animator by stepping an engine with fixed frame times and comparing the state, the
 * normalised time and a journal of animation events. Clip and Controller build the data,
 * LoadTestScene puts it on an object, and an EventLog on that object writes down the events with
 * their frame. Within one update the clip time moves on, the events passed are sent in time order,
 * and then at most one transition is taken. A step of kStep is a sixtieth of a second, so half a
 * second is reached on frame 30.
 */
#include "platform/Animator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestScene.h"
#include "platform/Log.h"

namespace anvil {
namespace {

using test::kStep;
using test::LoadTestScene;

// Writes "label:operation@frame" for every animation event it receives, then runs an optional reaction.
class EventLog : public Component {
 public:
  // The journal is held by pointer, so several logs can write into one list and the order between
  // components shows in it. The list has to outlive the events sent to them.
  EventLog(std::vector<std::string>* journal, std::string label,
           std::function<void(EventLog&, std::string_view)> react = {})
      : journal_(journal), label_(std::move(label)), react_(std::move(react)) {
    SetPhases(0);
  }
  void OnAnimationEvent(std::string_view name) override {
    // The line is written before the reaction runs, so an event whose handler hides the object
    // still appears in the journal.
    journal_->push_back(label_ + ":" + std::string(name) + "@" + std::to_string(GetEngine().FrameCount()));
    if (react_) react_(*this, name);
  }

 private:
  std::vector<std::string>* journal_;
  std::string label_;
  std::function<void(EventLog&, std::string_view)> react_;
};

// The moments recorder, also noting the animation events it gets.
class EventRecorder : public test::Recorder {
 public:
  using Recorder::Recorder;
  void OnAnimationEvent(std::string_view name) override { Note("event " + std::string(name)); }
};

// The wait comes before the note, so starting the routine writes nothing by itself. It has no end
// of its own and keeps a plain pointer, so the recorder must be alive whenever it is resumed.
Routine NoteEachFrame(test::Recorder* r) {
  for (;;) {
    co_await NextFrame();
    r->Note("routine");
  }
}

AnimationClip Clip(float length, bool loop, std::vector<AnimationEvent> events = {}) {
  AnimationClip c;
  c.length = length;
  c.loop = loop;
  c.events = std::move(events);
  return c;
}

// With an empty default state the animator starts in the first state listed, which many tests
// below rely on.
AnimatorControllerRef Controller(std::vector<AnimatorState> states, std::vector<AnimatorTransition> transitions = {},
                                 std::string defaultState = "") {
  auto c = std::make_shared<AnimatorController>();
  c->states = std::move(states);
  c->transitions = std::move(transitions);
  c->defaultState = std::move(defaultState);
  return c;
}

// One object carrying an event log and an animator, in a scene loaded through the engine.
class AnimatorFixture : public ::testing::Test {
 protected:
  void Load(AnimatorControllerRef controller, std::function<void(EventLog&, std::string_view)> react = {}) {
    // The callback moves the controller and the reaction out of the arguments, so it works for a
    // single run. The log is added before the animator, and a log that a test adds later comes
    // after both, which sets the order in which they hear of an event.
    LoadTestScene(engine, [&](Scene& s) {
      object = &s.CreateObject("Animated");
      object->AddComponent<EventLog>(&journal, "log", std::move(react));
      animator = &object->AddComponent<Animator>(std::move(controller));
    });
  }
  // Steps until the animator is in `state`; returns that frame, or 0 when it never got there.
  uint64_t FrameReaching(std::string_view state, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      engine.Step(kStep);
      if (animator->IsInState(state)) return engine.FrameCount();
    }
    return 0;
  }

  Engine engine{1};
  GameObject* object = nullptr;
  Animator* animator = nullptr;
  std::vector<std::string> journal;
};

struct EventCase {
  const char* what;
  float length;
  bool loop;
  float eventTime;
  float animatorSpeed;
  float stateSpeed;
  float step;
  int frames;
  // One entry for each firing, so a frame is listed twice when two passes reach the event within
  // it.
  std::vector<int> expectedFrames;
};

TEST(AnimatorEvents, FireOnTheFrameTheirTimeIsReachedOncePerPass) {
  // Speeds multiply: 0.5 for the animator and 4 for the state give 2, so the event at 0.5 s comes
  // after 0.25 s, on frame 15. With frames of 1.25 s the first passes 0.5 once, and the second
  // runs from 1.25 to 2.5 and meets the event at 1.5 and at 2.5. Three steps of 0.1 may add up to
  // slightly less than 0.3 in floating point, and the event must still fire on the third frame.
  const std::vector<EventCase> cases = {
      {"half of a 1 s clip", 1.0f, false, 0.5f, 1.0f, 1.0f, kStep, 60, {30}},
      {"looping: once per pass", 1.0f, true, 0.5f, 1.0f, 1.0f, kStep, 150, {30, 90, 150}},
      {"animator speed 2", 1.0f, false, 0.5f, 2.0f, 1.0f, kStep, 60, {15}},
      {"state speed times animator speed", 1.0f, false, 0.5f, 0.5f, 4.0f, kStep, 60, {15}},
      {"half of a 0.5 s clip", 0.5f, false, 0.5f, 1.0f, 1.0f, kStep, 60, {15}},
      {"speed 0 freezes", 1.0f, true, 0.5f, 0.0f, 1.0f, kStep, 120, {}},
      {"time 0 fires on the first update, even frozen", 1.0f, true, 0.0f, 0.0f, 1.0f, kStep, 120, {1}},
      {"time 0 again at each wrap", 1.0f, true, 0.0f, 1.0f, 1.0f, kStep, 130, {1, 60, 120}},
      {"end of a non-looping clip fires once", 1.0f, false, 1.0f, 1.0f, 1.0f, kStep, 180, {60}},
      {"end of a looping clip fires each pass", 1.0f, true, 1.0f, 1.0f, 1.0f, kStep, 130, {60, 120}},
      {"a long frame spans several passes", 1.0f, true, 0.5f, 1.0f, 1.0f, 1.25f, 2, {1, 2, 2}},
      {"a sum of steps landing a hair short", 1.0f, false, 0.3f, 1.0f, 1.0f, 0.1f, 10, {3}},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> journal;
    Engine engine(1);
    Animator* animator = nullptr;
    LoadTestScene(engine, [&](Scene& s) {
      auto& o = s.CreateObject("Animated");
      o.AddComponent<EventLog>(&journal, "log");
      animator = &o.AddComponent<Animator>(Controller({{"S", Clip(c.length, c.loop, {{c.eventTime, "Hit"}}), c.stateSpeed}}));
    });
    // The speed is set after loading but before the first step, so it already holds for frame 1.
    // An event at time 0 has not been sent by then, which is why it is expected on frame 1 and not
    // at loading.
    animator->SetSpeed(c.animatorSpeed);
    engine.RunFrames(c.frames, c.step);
    std::vector<std::string> expected;
    for (int f : c.expectedFrames) expected.push_back("log:Hit@" + std::to_string(f));
    // Comparing the whole journal also catches events that fire too often or on an extra frame.
    EXPECT_EQ(journal, expected);
  }
}

TEST_F(AnimatorFixture, EventsOfOneUpdateFireInTimeOrderToEveryComponentInOrder) {
  // Listed out of order on purpose; at a wrap the end of a pass comes before the start of the next.
  Load(Controller({{"S", Clip(1.0f, true, {{0.0f, "Start"}, {1.0f, "End"}, {0.5f, "Mid"}, {0.25f, "Quarter"}})}}));
  object->AddComponent<EventLog>(&journal, "second");
  // The first step covers 0 to 0.5 with both ends included, so Start, Quarter and Mid all belong
  // to it. The second reaches 1.0, which is the end of one pass and the start of the next, and
  // sends End before Start.
  engine.Step(0.5f);
  engine.Step(0.5f);
  EXPECT_EQ(journal, (std::vector<std::string>{"log:Start@1", "second:Start@1", "log:Quarter@1", "second:Quarter@1",
                                               "log:Mid@1", "second:Mid@1", "log:End@2", "second:End@2",
                                               "log:Start@2", "second:Start@2"}));
}

TEST(AnimatorFrame, EventsArriveInTheAnimatorStepAfterRoutinesBeforeLatePerFrame) {
  std::vector<std::string> j;
  Engine engine(1);
  test::Recorder* early = nullptr;
  EventRecorder* animated = nullptr;
  LoadTestScene(engine, [&](Scene& s) {
    early = &s.CreateObject("Early").AddComponent<test::Recorder>(&j, "early");
    auto& o = s.CreateObject("Animated");
    animated = &o.AddComponent<EventRecorder>(&j, "anim");
    o.AddComponent<Animator>(Controller({{"S", Clip(1.0f, true, {{0.0f, "Hit"}})}}));
  });
  early->StartRoutine(NoteEachFrame(early));
  // Drops whatever was written while the scene loaded, so that the comparison covers exactly one
  // frame. The start calls belong to that frame and are expected in it.
  j.clear();
  engine.Step(kStep);
  EXPECT_EQ(j, (std::vector<std::string>{"early:start", "anim:start", "early:update", "anim:update", "early:routine",
                                         "anim:event Hit", "early:late", "anim:late"}));
}

TEST_F(AnimatorFixture, TriggerIsConsumedByExactlyOneTransition) {
  // Any-state transitions are looked at first; the trigger goes with the first one taken.
  Load(Controller({{"A", Clip(1.0f, true)}, {"B", Clip(1.0f, true)}, {"C", Clip(1.0f, true)}, {"X", Clip(1.0f, true)}},
                  {AnimatorTransition::OnTrigger("A", "B", "Go"), AnimatorTransition::OnTrigger("B", "C", "Go"),
                   AnimatorTransition::OnTrigger(std::string(kAnyState), "X", "Jump"),
                   AnimatorTransition::OnTrigger("B", "C", "Jump"), AnimatorTransition::OnBool("X", "C", "Ready", true)}));
  animator->SetTrigger("Go");
  engine.Step(kStep);
  EXPECT_TRUE(animator->IsInState("B"));
  EXPECT_FALSE(animator->IsTriggerSet("Go"));
  // The transition from B to C listens to the same trigger. If the first transition had left it
  // set, the animator would be in C by now.
  engine.RunFrames(5, kStep);
  EXPECT_TRUE(animator->IsInState("B"));

  animator->SetTrigger("Jump");
  // Ready already allows the step from X to C when X is entered. Finding the animator in X after
  // the next step therefore shows that the update stopped after one transition.
  animator->SetBool("Ready", true);
  engine.Step(kStep);
  EXPECT_TRUE(animator->IsInState("X"));
  EXPECT_FALSE(animator->IsTriggerSet("Jump"));
  // One transition per update: X's own transition waits for the next one.
  engine.Step(kStep);
  EXPECT_TRUE(animator->IsInState("C"));
}

TEST_F(AnimatorFixture, TriggerStaysSetUntilATransitionUsesItOneTransitionPerUpdate) {
  Load(Controller({{"A", Clip(1.0f, true)}, {"B", Clip(1.0f, true)}, {"C", Clip(1.0f, true)}},
                  {AnimatorTransition::OnBool("A", "B", "Ready", true), AnimatorTransition::OnTrigger("B", "C", "Close")}));
  animator->SetTrigger("Close");
  // No transition out of A listens to Close, so the trigger waits through ten updates. It is not
  // dropped at the end of a frame.
  engine.RunFrames(10, kStep);
  EXPECT_TRUE(animator->IsInState("A"));
  EXPECT_TRUE(animator->IsTriggerSet("Close"));

  animator->SetBool("Ready", true);
  // This update goes from A to B by the bool. Close would lead straight on to C, but it has to
  // wait for the following update and stays set until then.
  engine.Step(kStep);
  EXPECT_TRUE(animator->IsInState("B"));
  EXPECT_TRUE(animator->IsTriggerSet("Close"));
  engine.Step(kStep);
  EXPECT_TRUE(animator->IsInState("C"));
  EXPECT_FALSE(animator->IsTriggerSet("Close"));
}

TEST_F(AnimatorFixture, ResetTriggerCancelsIt) {
  Load(Controller({{"A", Clip(1.0f, true)}, {"B", Clip(1.0f, true)}}, {AnimatorTransition::OnTrigger("A", "B", "Go")}));
  animator->SetTrigger("Go");
  animator->ResetTrigger("Go");
  engine.RunFrames(3, kStep);
  EXPECT_TRUE(animator->IsInState("A"));
}

TEST_F(AnimatorFixture, BoolsHoldTheirStateWithoutRestartingIt) {
  Load(Controller({{"Idle", Clip(1.0f, true)}, {"Run", Clip(1.0f, true)}},
                  {AnimatorTransition::OnBool(std::string(kAnyState), "Run", "Move", true),
                   AnimatorTransition::OnBool("Run", "Idle", "Move", false)}));
  EXPECT_FALSE(animator->GetBool("Move"));
  animator->SetBool("Move", true);
  EXPECT_TRUE(animator->GetBool("Move"));
  engine.Step(kStep);
  EXPECT_TRUE(animator->IsInState("Run"));
  engine.RunFrames(30, kStep);
  // Still the same pass of Run: the any-state transition does not re-enter the state it leads to.
  EXPECT_TRUE(animator->IsInState("Run"));
  // Run was entered at time 0 at the end of the first step, and 30 frames later half of its 1 s
  // clip has played. Had the any-state transition entered it again while Move was true, the time
  // would still be near 0.
  EXPECT_NEAR(animator->NormalizedTime(), 0.5, 1e-4);
  animator->SetBool("Move", false);
  engine.Step(kStep);
  EXPECT_TRUE(animator->IsInState("Idle"));
}

struct ClipEndCase {
  const char* what;
  float length;
  bool loop;
  float exitTime;
  // The trigger is set just before this frame is stepped: 1 means before the first step, and 41
  // means well after a clip of 30 frames has ended.
  int triggerBeforeFrame;  // 0: no trigger condition
  uint64_t expectedFrame;
};

TEST(AnimatorClipEnd, TransitionsLeaveAtTheirExitTime) {
  // Exit times are counted in clip lengths, not in seconds. An exit time of 1.0 in a 0.5 s clip is
  // frame 30, and 1.5 in a looping 1 s clip is frame 90, so the time of a loop goes on counting
  // past its first pass.
  const std::vector<ClipEndCase> cases = {
      {"end of a non-looping 0.5 s clip", 0.5f, false, 1.0f, 0, 30},
      {"exit time inside a looping clip", 1.0f, true, 0.5f, 0, 30},
      {"exit time in the second pass", 1.0f, true, 1.5f, 0, 90},
      {"a trigger waits for the exit time", 0.5f, false, 1.0f, 1, 30},
      {"a trigger after the end leaves at once", 0.5f, false, 1.0f, 41, 41},
  };
  for (const ClipEndCase& c : cases) {
    SCOPED_TRACE(c.what);
    Engine engine(1);
    AnimatorTransition t = AnimatorTransition::OnClipEnd("A", "B", c.exitTime);
    // The condition is added to the exit time and does not replace it, so both must be met before
    // the transition is taken.
    if (c.triggerBeforeFrame) t.conditions.push_back(AnimatorCondition::Trigger("Go"));
    Animator* animator = nullptr;
    LoadTestScene(engine, [&](Scene& s) {
      animator = &s.CreateObject("Animated").AddComponent<Animator>(
          Controller({{"A", Clip(c.length, c.loop)}, {"B", Clip(1.0f, true)}}, {t}));
    });
    // Zero stands for not reached. The loop gives up after 200 frames, and the comparison then
    // fails instead of the test hanging.
    uint64_t reached = 0;
    for (int frame = 1; frame <= 200 && !reached; ++frame) {
      if (frame == c.triggerBeforeFrame) animator->SetTrigger("Go");
      engine.Step(kStep);
      if (animator->IsInState("B")) reached = engine.FrameCount();
    }
    EXPECT_EQ(reached, c.expectedFrame);
  }
}

TEST_F(AnimatorFixture, EventHandlerTriggerRestartsTheStateInTheSameUpdate) {
  // An attack clip whose last event asks for another attack: the clip plays again and again.
  Load(Controller({{"Attack", Clip(1.0f, false, {{1.0f, "AttackEnd"}})}},
                  {AnimatorTransition::OnTrigger("Attack", "Attack", "Attack")}),
       [](EventLog& log, std::string_view) { log.gameObject().GetComponent<Animator>()->SetTrigger("Attack"); });
  // On frame 60 the event is sent, its handler sets the trigger, and the same update takes the
  // transition back into Attack. That is why the trigger is already used up and the time is 0
  // here. If the restart waited for another update, the later ends would slip past frames 120 and
  // 180.
  engine.RunFrames(60, kStep);
  EXPECT_FALSE(animator->IsTriggerSet("Attack"));
  EXPECT_EQ(animator->NormalizedTime(), 0.0);
  engine.RunFrames(120, kStep);
  EXPECT_EQ(journal, (std::vector<std::string>{"log:AttackEnd@60", "log:AttackEnd@120", "log:AttackEnd@180"}));
}

TEST_F(AnimatorFixture, HandlerDeactivatingTheObjectEndsTheUpdate) {
  // Lets the handler hide the object the first time only, so that the second run can show the same
  // update going through to its end.
  bool hidden = false;
  Load(Controller({{"A", Clip(1.0f, false, {{0.5f, "Hide"}, {0.5f, "After"}})}, {"B", Clip(1.0f, true)}},
                  {AnimatorTransition::OnClipEnd("A", "B", 0.5f)}),
       [&](EventLog& log, std::string_view name) {
         if (name == "Hide" && !hidden) {
           hidden = true;
           log.gameObject().SetActive(false);
         }
       });
  object->AddComponent<EventLog>(&journal, "second");
  engine.RunFrames(30, kStep);
  // Hide, After and the exit to B all fall on frame 30. Once the handler has switched the object
  // off, the second log does not get Hide, After is not sent, and the transition is not taken.
  EXPECT_EQ(journal, std::vector<std::string>{"log:Hide@30"});
  EXPECT_FALSE(object->ActiveSelf());
  EXPECT_TRUE(animator->IsInState("A"));

  // Enabled again, it starts over from the default state.
  object->SetActive(true);
  EXPECT_EQ(animator->NormalizedTime(), 0.0);
  journal.clear();
  // The clip begins again at 0, so its events come 30 frames later, on frame 60. This time nothing
  // interrupts the update, and it ends in B.
  engine.RunFrames(30, kStep);
  EXPECT_EQ(journal, (std::vector<std::string>{"log:Hide@60", "second:Hide@60", "log:After@60", "second:After@60"}));
  EXPECT_TRUE(animator->IsInState("B"));
}

TEST_F(AnimatorFixture, ComponentsAddedByAHandlerGetTheNextEventOnly) {
  int grown = 0;
  Load(Controller({{"A", Clip(1.0f, false, {{0.0f, "Grow"}, {0.0f, "Next"}})}}), [&](EventLog& log, std::string_view name) {
    // The handler is called for both events, so it has to leave Next alone. The counter guards
    // against adding the logs a second time.
    if (name != "Grow" || grown++) return;
    for (int i = 0; i < 32; ++i) log.gameObject().AddComponent<EventLog>(&journal, "new");
  });
  engine.Step(kStep);
  // One line for Grow and one for Next from the first log, then one for Next from each of the 32
  // new logs. They were added while Grow was being sent and must not receive it, but they are
  // there for the next event of the same update.
  ASSERT_EQ(journal.size(), 1u + 1u + 32u);
  EXPECT_EQ(journal[0], "log:Grow@1");
  EXPECT_EQ(journal[1], "log:Next@1");
  EXPECT_EQ(journal.back(), "new:Next@1");
}

TEST_F(AnimatorFixture, ParametersSurviveInactivityAndEnableRestartsTheDefaultState) {
  Load(Controller({{"Closed", Clip(1.0f, true)}, {"Idle", Clip(1.0f, true)}, {"Open", Clip(0.5f, false)}},
                  {AnimatorTransition::OnTrigger(std::string(kAnyState), "Open", "Open")}, "Idle"));
  // Idle is named as the default, so it is entered although Closed comes first in the list.
  EXPECT_TRUE(animator->IsInState("Idle"));
  engine.RunFrames(10, kStep);
  animator->Play("Closed");
  object->SetActive(false);
  // No update runs while the object is inactive, so the state stays Closed, but the trigger is
  // remembered. Switching the object on drops Closed for the default state, and the first step
  // afterwards uses the trigger to reach Open.
  animator->SetTrigger("Open");
  EXPECT_TRUE(animator->IsInState("Closed"));
  object->SetActive(true);
  EXPECT_TRUE(animator->IsInState("Idle"));
  EXPECT_EQ(animator->NormalizedTime(), 0.0);
  engine.Step(kStep);
  EXPECT_TRUE(animator->IsInState("Open"));
}

TEST_F(AnimatorFixture, PlayWhileInactivePicksTheStateToStartIn) {
  Load(Controller({{"Idle", Clip(1.0f, true)}, {"Shown", Clip(1.0f, true)}}));
  object->SetActive(false);
  // A state asked for while the object is inactive is where it starts when switched on. One played
  // before switching off is lost, as the test above shows.
  animator->Play("Shown");
  object->SetActive(true);
  EXPECT_TRUE(animator->IsInState("Shown"));
  // The choice serves a single start. Switching off and on again without another Play leads back
  // to the default state.
  object->SetActive(false);
  object->SetActive(true);
  EXPECT_TRUE(animator->IsInState("Idle"));
}

TEST_F(AnimatorFixture, StateQueriesAndNormalisedTime) {
  auto controller = Controller({{"Loop", Clip(1.0f, true)}, {"Once", Clip(1.0f, false)}}, {}, "Loop");
  Load(controller);
  Animator* other = &object->GetScene().CreateObject("Other").AddComponent<Animator>(controller);
  EXPECT_EQ(animator->CurrentStateName(), "Loop");
  engine.RunFrames(150, kStep);
  // For a loop the normalised time counts passes too: 150 frames are 2.5 s, which is 2.5 passes of
  // a 1 s clip.
  EXPECT_NEAR(animator->NormalizedTime(), 2.5, 1e-4);

  animator->Play("Once");
  EXPECT_TRUE(animator->IsInState("Once"));
  EXPECT_FALSE(animator->IsInState("Loop"));
  EXPECT_EQ(animator->NormalizedTime(), 0.0);
  engine.RunFrames(90, kStep);
  // A clip that does not loop stops at exactly 1, although 90 frames would make 1.5 passes.
  EXPECT_EQ(animator->NormalizedTime(), 1.0);

  {
    ScopedLogCapture log;
    // An unknown name leaves the current state as it is and is reported as a warning. The capture
    // lives in its own block, so it ends before the checks that follow.
    animator->Play("Missing");
    EXPECT_TRUE(log.Contains("Missing", LogLevel::Warning));
  }
  EXPECT_EQ(animator->CurrentStateName(), "Once");
  // A shared controller keeps no playback state of its own.
  EXPECT_EQ(other->CurrentStateName(), "Loop");

  // Taking the controller away leaves an empty state name, and the animator must still get through
  // a step without one.
  animator->SetController(nullptr);
  EXPECT_EQ(animator->CurrentStateName(), "");
  engine.Step(kStep);
}

struct PropertyCase {
  int frames;
  Vec2 scale;
  float alpha;
  Vec2 offset;
};

TEST(AnimatorProperties, TracksInterpolateLinearlyAndWrapWithTheLoop) {
  AnimationClip clip = Clip(1.0f, true);
  clip.scale = {{0.0f, {1, 1}}, {0.5f, {2, 3}}, {1.0f, {1, 1}}};
  clip.alpha = {{0.0f, 0.0f}, {1.0f, 1.0f}};
  clip.offset = {{0.25f, {1, 0}}, {0.75f, {5, 0}}};
  Engine engine(1);
  Animator* animator = nullptr;
  LoadTestScene(engine, [&](Scene& s) {
    animator = &s.CreateObject("Animated").AddComponent<Animator>(Controller({{"S", clip}}));
  });
  // The frames add up from one case to the next, giving 6, 30, 45 and 75 in all. At t = 0.1 the
  // scale is a fifth of the way from 1 to 2, so x is 1.2. At t = 0.5 the offset is halfway between
  // its keys at 0.25 and 0.75, so x is 3. Outside its keys a track holds the nearest key's value.
  const std::vector<PropertyCase> cases = {
      {6, {1.2f, 1.4f}, 0.1f, {1, 0}},    // t = 0.1, before the first offset key
      {24, {2.0f, 3.0f}, 0.5f, {3, 0}},   // t = 0.5
      {15, {1.5f, 2.0f}, 0.75f, {5, 0}},  // t = 0.75
      {30, {1.5f, 2.0f}, 0.25f, {1, 0}},  // t = 1.25, second pass
  };
  for (const PropertyCase& c : cases) {
    engine.RunFrames(c.frames, kStep);
    SCOPED_TRACE(animator->NormalizedTime());
    EXPECT_NEAR(animator->CurrentScale().x, c.scale.x, 1e-3);
    EXPECT_NEAR(animator->CurrentScale().y, c.scale.y, 1e-3);
    EXPECT_NEAR(animator->CurrentAlpha(), c.alpha, 1e-3);
    EXPECT_NEAR(animator->CurrentOffset().x, c.offset.x, 1e-3);
    EXPECT_NEAR(animator->CurrentOffset().y, c.offset.y, 1e-3);
    // A property without a track keeps its neutral value, which for the fill is 1.
    EXPECT_EQ(animator->CurrentFill(), 1.0f);  // not animated
  }
}

struct ProblemCase {
  const char* what;
  AnimatorControllerRef controller;
  std::string expected;  // empty: no problem
};

TEST(AnimatorController, ProblemsNameTheMistakesInTheData) {
  const AnimationClip c = Clip(1.0f, true);
  // While Move stays true, this transition would enter A again at each update, so the clip could
  // not play on. The same transition is accepted without canTransitionToSelf, because it then
  // skips the state it leads to.
  AnimatorTransition selfOnBool = AnimatorTransition::OnBool(std::string(kAnyState), "A", "Move", true);
  selfOnBool.canTransitionToSelf = true;
  // With neither a condition nor an exit time set, nothing would hold this transition back.
  AnimatorTransition unconditional;
  unconditional.from = "A";
  unconditional.to = "B";
  const std::vector<ProblemCase> cases = {
      {"sound", Controller({{"A", c}, {"B", c}}, {AnimatorTransition::OnTrigger("A", "B", "Go")}, "B"), ""},
      {"no states", Controller({}), "no states"},
      {"unknown target", Controller({{"A", c}}, {AnimatorTransition::OnTrigger("A", "Nowhere", "Go")}), "Nowhere"},
      {"unknown source", Controller({{"A", c}}, {AnimatorTransition::OnTrigger("Nowhere", "A", "Go")}), "Nowhere"},
      {"unknown default", Controller({{"A", c}}, {}, "Missing"), "Missing"},
      {"duplicate state", Controller({{"A", c}, {"A", c}}), "two states"},
      {"no condition", Controller({{"A", c}, {"B", c}}, {unconditional}), "every update"},
      {"self restart on a bool", Controller({{"A", c}}, {selfOnBool}), "restarts"},
  };
  for (const ProblemCase& pc : cases) {
    SCOPED_TRACE(pc.what);
    const auto problems = pc.controller->Problems();
    if (pc.expected.empty()) {
      EXPECT_TRUE(problems.empty());
      continue;
    }
    // One mistake has to give one message. A controller without states, for instance, must not
    // also be reported for its missing default state.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(pc.expected), std::string::npos) << problems[0];
  }
}

TEST_F(AnimatorFixture, UnknownParameterNamesAreWarnedOnce) {
  Load(Controller({{"A", Clip(1.0f, true)}, {"B", Clip(1.0f, true)}}, {AnimatorTransition::OnTrigger("A", "B", "Go")}));
  ScopedLogCapture log;
  // Go is known because a transition in the controller uses it, so setting it gives no warning.
  animator->SetTrigger("Go");
  EXPECT_TRUE(log.Lines().empty());
  animator->SetTrigger("Typo");
  animator->SetBool("Typo", true);
  // The warning is given once for a name, whatever kind of parameter it is set as: the bool call
  // after the trigger call adds no second line.
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("Typo", LogLevel::Warning));
}

}  // namespace
}  // namespace anvil
