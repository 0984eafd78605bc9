#pragma once
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/Coroutine.h"

namespace anvil {

class Component;
struct RoutineEntry;

// What a suspended routine waits for.
enum class WaitKind { None, Seconds, NextFrame, EndOfFrame };

// A routine: a coroutine started by a component and owned by it. It ends by returning; it is stopped
// without resuming when its object stops being active in the hierarchy or its component is destroyed.
// A routine may `co_await` another routine, which then runs to its end before the caller goes on.
class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineEntry* entry = nullptr;
    coro::coroutine_handle<promise_type> parent;

    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      coro::coroutine_handle<> await_suspend(coro::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  // True when this object holds a coroutine.
  bool Valid() const { return static_cast<bool>(handle_); }
  Handle GetHandle() const { return handle_; }

  // Awaiting a routine runs it inside the caller's routine until it returns.
  struct Awaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    coro::coroutine_handle<> await_suspend(Handle caller) noexcept;
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() const& noexcept { return Awaiter{handle_}; }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Book-keeping of one started routine; owned by the scheduler.
struct RoutineEntry {
  uint64_t id = 0;
  Component* owner = nullptr;
  Routine root;
  Routine::Handle current;  // the innermost running routine of this entry
  WaitKind wait = WaitKind::None;
  float waitSeconds = 0.0f;
  double waited = 0.0;
  uint64_t beganFrame = 0;
  bool running = false;
  bool stopped = false;
  bool finished = false;
};

// Suspends the routine until `seconds` of frame time have passed since the wait began (at least one frame).
struct Wait {
  float seconds;
  explicit Wait(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Suspends the routine until the routine step of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Suspends the routine until the end of the current frame, after drawing.
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// A handle to a started routine, for stopping one routine alone.
struct RoutineId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
};

}  // namespace anvil
