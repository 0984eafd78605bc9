/*
 * Pins down how an event behaves when its handler list changes: during a raise, from several
 * threads, and when a handler's owner dies. Add returns an id for Remove and may take an owner,
 * whose destruction or DetachAllHandlers call drops its handlers. Count shows whether dropped
 * handlers really left the list, not merely whether they stayed silent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "TestScene.h"
#include "platform/Event.h"

namespace anvil {
namespace {

using test::kStep;
using test::LoadTestScene;

TEST(Event, HandlersRunInOrderOfAdditionAndRaiseWithoutHandlersIsHarmless) {
  Event<int> e;
  e.Raise(1);
  std::vector<std::string> calls;
  e.Add(nullptr, [&](int v) { calls.push_back("a" + std::to_string(v)); });
  e.Add(nullptr, [&](int v) { calls.push_back("b" + std::to_string(v)); });
  e.Add(nullptr, [&](int v) { calls.push_back("c" + std::to_string(v)); });
  e.Raise(5);
  EXPECT_EQ(calls, (std::vector<std::string>{"a5", "b5", "c5"}));
}

TEST(Event, HandlerAddedDuringARaiseIsNotCalledByThatRaise) {
  Event<> e;
  int late = 0;
  // Each raise adds one more inner handler, so the second raise calls just the one added by the
  // first and late ends at 1.
  e.Add(nullptr, [&] { e.Add(nullptr, [&] { ++late; }); });
  e.Raise();
  EXPECT_EQ(late, 0);
  e.Raise();
  EXPECT_EQ(late, 1);
}

TEST(Event, HandlerRemovedDuringARaiseIsSkipped) {
  Event<> e;
  int second = 0;
  Event<>::HandlerId id = 0;
  // Captures id by reference, because the handler to remove is added, and its id known, only
  // afterwards.
  e.Add(nullptr, [&] { e.Remove(id); });
  id = e.Add(nullptr, [&] { ++second; });
  e.Raise();
  EXPECT_EQ(second, 0);
  EXPECT_EQ(e.Count(), 1u);
}

// A component that listens to a static event for the whole of its life.
class Listener : public Component {
 public:
  static inline Event<> Ping;
  static inline int calls = 0;
  void OnEnable() override {
    // Passing this as owner ties the handler to the component; its body reads the game object, so
    // a call after destruction would touch dead memory.
    Ping.Add(this, [this] { ++calls; (void)gameObject().Name(); });
  }
};

TEST(Event, HandlerOfADestroyedComponentIsNeverCalledAndASceneReloadDoesNotCrash) {
  Listener::calls = 0;
  Engine engine(1);
  engine.RegisterScene("S", [](Scene& s) { s.CreateObject("L").AddComponent<Listener>(); });
  engine.LoadSceneNow("S");
  Listener::Ping.Raise();
  EXPECT_EQ(Listener::calls, 1);
  // Only requests the reload; the swap happens in the next Step.
  engine.LoadScene("S");
  engine.Step(kStep);  // the old listener is destroyed, a new one registers
  Listener::Ping.Raise();
  EXPECT_EQ(Listener::calls, 2);
  EXPECT_EQ(Listener::Ping.Count(), 1u);
}

TEST(Event, HandlerWhoseOwnerIsDestroyedByAnEarlierHandlerIsSkipped) {
  Event<> e;
  int called = 0;
  auto owner = std::make_unique<EventOwner>();
  e.Add(nullptr, [&] { owner.reset(); });
  e.Add(owner.get(), [&] { ++called; });
  e.Raise();
  EXPECT_EQ(called, 0);
  EXPECT_EQ(e.Count(), 1u);
}

TEST(Event, ConcurrentAddAndRemoveKeepEveryHandler) {
  Event<> e;
  constexpr int kThreads = 4, kEach = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        auto id = e.Add(nullptr, [] {});
        // Odd rounds remove what they added, leaving 250 of 500 per thread and 1000 over four
        // threads.
        if (i % 2) e.Remove(id);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(e.Count(), static_cast<size_t>(kThreads * kEach / 2));
}

TEST(Event, AnOwnerThatAddsAndRemovesAHandlerOverAndOverKeepsABoundedList) {
  // A pooled object adds its handler at every enable and removes it at every disable.
  Event<float> e;
  EventOwner owner;
  size_t most = 0;
  for (int i = 0; i < 5000; ++i) {
    const auto id = e.Add(&owner, [](float) {});
    e.Remove(id);
    // Tracks the peak, since a final count alone would miss growth during the 5000 rounds.
    most = std::max(most, owner.DetacherCount());
  }
  EXPECT_LE(most, 32u);
  EXPECT_EQ(e.Count(), 0u);
  // Handlers still added keep their detachers through the pruning, and leave with their owner.
  for (int i = 0; i < 100; ++i) e.Add(&owner, [](float) {});
  // A lower bound, because detachers of handlers already removed may still be waiting to be
  // pruned.
  EXPECT_GE(owner.DetacherCount(), 100u);
  owner.DetachAllHandlers();
  EXPECT_EQ(e.Count(), 0u);
  EXPECT_EQ(owner.DetacherCount(), 0u);
}

}  // namespace
}  // namespace anvil
