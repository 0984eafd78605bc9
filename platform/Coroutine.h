#pragma once

// The standard library's coroutine support under one name, anvil::coro: <coroutine>, or the older
// <experimental/coroutine> of libraries that have only that one (the browser build's).
#if __has_include(<coroutine>)
#include <coroutine>
namespace anvil::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace anvil::coro
#else
#include <experimental/coroutine>
namespace anvil::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace anvil::coro
#endif
