#pragma once
#include <atomic>
#include <memory>
#include <utility>

namespace anvil {

// A shared pointer read and replaced atomically from any thread: std::atomic<std::shared_ptr<T>> where
// the standard library has it, else the older free functions on a plain shared pointer (libraries
// without it, such as the browser build's, have those).
template <class T>
class AtomicSharedPtr {
 public:
  std::shared_ptr<T> load() const {
#if defined(__cpp_lib_atomic_shared_ptr)
    return value_.load();
#else
    return std::atomic_load(&value_);
#endif
  }

  // Replaces the pointer with `desired` when it still is `expected`; else puts the current one into
  // `expected` and returns false (it may also fail spuriously, as compare_exchange_weak does).
  bool compare_exchange_weak(std::shared_ptr<T>& expected, std::shared_ptr<T> desired) {
#if defined(__cpp_lib_atomic_shared_ptr)
    return value_.compare_exchange_weak(expected, std::move(desired));
#else
    return std::atomic_compare_exchange_weak(&value_, &expected, std::move(desired));
#endif
  }

 private:
#if defined(__cpp_lib_atomic_shared_ptr)
  std::atomic<std::shared_ptr<T>> value_;
#else
  std::shared_ptr<T> value_;
#endif
};

}  // namespace anvil
