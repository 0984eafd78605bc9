/*
 * Runs coroutines in steps of a frame. Start runs a routine at once up to its first wait; the
 * awaiters note in its RoutineEntry what it waits for, and ResumeFrame or ResumeEndOfFrame resumes
 * it when that is due. Awaiting another routine moves the entry's `current` to the child and back
 * when the child ends, so the innermost one is resumed. Ended entries stay in the list until
 * Compact runs outside any resume, which keeps indices and references valid in the loops.
 */
#include "platform/RoutineScheduler.h"

#include <algorithm>
#include <string>

#include "platform/Log.h"

namespace anvil {
namespace {
// Frame times are summed in floating point; a wait of 0.25 s at 1/60 s steps must resume on the 15th frame
// even when the sum lands a hair below 0.25.
constexpr double kWaitTolerance = 1e-5;
// Set only while Resume runs, so that an awaiter, which is handed just the coroutine handle, can
// find the current frame.
thread_local RoutineScheduler* tCurrentScheduler = nullptr;
}  // namespace

coro::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    coro::coroutine_handle<promise_type> h) noexcept {
  auto& promise = h.promise();
  if (promise.parent) {
    // The caller goes on at once without the scheduler, so its next wait has to find itself as
    // `current`.
    if (promise.entry) promise.entry->current = promise.parent;
    return promise.parent;
  }
  if (promise.entry) promise.entry->finished = true;
  return coro::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrown to sort it by type. The routine then ends as if it had returned, so a routine
    // awaiting it goes on.
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("routine ended by an exception: ") + e.what());
  } catch (...) {
    Log::Error("routine ended by an unknown exception");
  }
}

coro::coroutine_handle<> Routine::Awaiter::await_suspend(Handle caller) noexcept {
  auto& childPromise = child.promise();
  childPromise.parent = caller;
  childPromise.entry = caller.promise().entry;
  if (childPromise.entry) childPromise.entry->current = child;
  return child;
}

namespace {
void SetWait(Routine::Handle h, WaitKind kind, float seconds) {
  RoutineEntry* entry = h.promise().entry;
  if (!entry) return;
  entry->wait = kind;
  entry->waitSeconds = seconds;
  entry->waited = 0.0;
  // ResumeFrame compares this with its own frame, so a wait begun in frame 10 is first looked at
  // in frame 11.
  entry->beganFrame = tCurrentScheduler ? tCurrentScheduler->CurrentFrame() : 0;
}
}  // namespace

void Wait::await_suspend(Routine::Handle h) const noexcept { SetWait(h, WaitKind::Seconds, seconds); }
void NextFrame::await_suspend(Routine::Handle h) const noexcept { SetWait(h, WaitKind::NextFrame, 0.0f); }
void EndOfFrame::await_suspend(Routine::Handle h) const noexcept { SetWait(h, WaitKind::EndOfFrame, 0.0f); }

RoutineScheduler::~RoutineScheduler() {
  for (auto& e : entries_) {
    e->stopped = true;
    e->root = Routine();
  }
}

RoutineId RoutineScheduler::Start(Component* owner, Routine routine, uint64_t frame) {
  if (!routine.Valid()) return {};
  frame_ = std::max(frame_, frame);
  auto entry = std::make_unique<RoutineEntry>();
  entry->id = ++nextId_;
  entry->owner = owner;
  entry->current = routine.GetHandle();
  // Linked before the first resume, because the awaiters reach the entry through the promise.
  entry->current.promise().entry = entry.get();
  entry->root = std::move(routine);
  RoutineEntry& ref = *entry;
  entries_.push_back(std::move(entry));
  Resume(ref);
  if (ref.finished || ref.stopped) return {};
  return RoutineId{ref.id};
}

void RoutineScheduler::Resume(RoutineEntry& entry) {
  RoutineScheduler* previous = tCurrentScheduler;
  tCurrentScheduler = this;
  entry.wait = WaitKind::None;
  entry.running = true;
  ++depth_;
  entry.current.resume();
  --depth_;
  entry.running = false;
  tCurrentScheduler = previous;
  // A routine that stopped itself could not be destroyed while it ran; its frames go here.
  if (entry.finished || entry.stopped) Finish(entry);
}

void RoutineScheduler::Finish(RoutineEntry& entry) {
  entry.finished = true;
  ended_ = true;
  if (!entry.running) entry.root = Routine();  // destroys the coroutine frames, innermost first
}

void RoutineScheduler::ResumeFrame(uint64_t frame, float deltaTime) {
  frame_ = frame;
  // Routines started while this loop runs are appended; their waits began this frame, so they stay put.
  for (size_t i = 0; i < entries_.size(); ++i) {
    RoutineEntry& e = *entries_[i];
    if (e.finished || e.stopped || e.running || frame <= e.beganFrame) continue;
    if (e.wait == WaitKind::Seconds) {
      // Wait(0.1) with steps of 0.04 s reaches 0.12 and resumes on the third frame; the extra 0.02
      // is not carried into the next wait.
      e.waited += deltaTime;
      if (e.waited + kWaitTolerance >= e.waitSeconds) Resume(e);
    } else if (e.wait == WaitKind::NextFrame) {
      Resume(e);
    }
  }
  if (depth_ == 0) Compact();
}

void RoutineScheduler::ResumeEndOfFrame(uint64_t frame) {
  frame_ = frame;
  // Goes by index because a resumed routine may start others and grow the list; one of those that
  // waits for the end of the frame is still reached in this pass.
  for (size_t i = 0; i < entries_.size(); ++i) {
    RoutineEntry& e = *entries_[i];
    if (e.finished || e.stopped || e.running) continue;
    if (e.wait == WaitKind::EndOfFrame) Resume(e);
  }
  if (depth_ == 0) Compact();
}

void RoutineScheduler::StopAll(Component* owner) {
  for (auto& e : entries_) {
    if (e->owner == owner && !e->finished) {
      e->stopped = true;
      Finish(*e);
    }
  }
}

void RoutineScheduler::Stop(RoutineId id) {
  for (auto& e : entries_) {
    if (e->id == id.value && !e->finished) {
      e->stopped = true;
      Finish(*e);
    }
  }
}

bool RoutineScheduler::Running(RoutineId id) const {
  if (!id) return false;
  // An id whose entry Compact has removed matches nothing and counts as not running.
  return std::any_of(entries_.begin(), entries_.end(),
                     [id](const auto& e) { return e->id == id.value && !e->finished && !e->stopped; });
}

size_t RoutineScheduler::RunningCount() const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                           [](const auto& e) { return !e->finished && !e->stopped; }));
}

size_t RoutineScheduler::RunningCount(const Component* owner) const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [owner](const auto& e) {
    return e->owner == owner && !e->finished && !e->stopped;
  }));
}

void RoutineScheduler::Compact() {
  if (!ended_) return;
  ended_ = false;
  std::erase_if(entries_, [](const auto& e) { return (e->finished || e->stopped) && !e->running; });
}

}  // namespace anvil
