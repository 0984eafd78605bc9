#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Event.h"

namespace anvil {

// The listeners of one channel receiver (`PayTrue`, `AdTrue`): each takes the outcome as one bool and
// runs at most once. A caller adds its listener in the same step as its request; the next result runs
// every listener added before it and removes them all, whatever the outcome. A listener whose owner is
// destroyed first is removed unrun.
class ChannelListeners {
 public:
  using Listener = std::function<void(bool)>;
  using ListenerId = uint64_t;

  ChannelListeners() : state_(std::make_shared<State>()) {}
  ChannelListeners(const ChannelListeners&) = delete;
  ChannelListeners& operator=(const ChannelListeners&) = delete;

  // Adds a listener owned by `owner` (may be null); called by whoever makes the matching request.
  ListenerId Add(EventOwner* owner, Listener listener) {
    const ListenerId id = ++state_->nextId;
    auto entry = std::make_shared<Entry>(Entry{id, std::move(listener), true});
    state_->entries.push_back(entry);
    if (owner) {
      std::weak_ptr<State> weak = state_;
      owner->AddDetacher(
          [weak, id] {
            if (auto state = weak.lock()) RemoveFrom(*state, id);
          },
          entry);
    }
    return id;
  }

  // Removes a listener before it ran; unknown ids are ignored.
  void Remove(ListenerId id) { RemoveFrom(*state_, id); }

  // Number of listeners waiting for a result.
  size_t Count() const { return state_->entries.size(); }
  bool Empty() const { return state_->entries.empty(); }

  // Runs waiting listener `id` with `value` and leaves it waiting: a request that had no answer in time
  // is told it failed, and its listener still hears a late answer. Unknown ids are ignored.
  void RunKeeping(ListenerId id, bool value) {
    std::shared_ptr<State> state = state_;
    for (const auto& entry : state->entries) {
      if (entry->id != id || !entry->live) continue;
      std::shared_ptr<Entry> held = entry;  // the listener may add or remove listeners
      held->fn(value);
      return;
    }
  }

  // Runs every waiting listener once with `value`, in order of addition, and removes them; listeners
  // added meanwhile wait for the next result. Called by the receiver's handleResult.
  void RunOnce(bool value) {
    // The state is held here: a listener may destroy the receiver that owns this list.
    std::shared_ptr<State> state = state_;
    std::vector<std::shared_ptr<Entry>> running = std::move(state->entries);
    state->entries.clear();
    // Kept visible to RemoveFrom, so a listener removed by an earlier one in this run is skipped.
    std::vector<std::shared_ptr<Entry>> outer = std::exchange(state->running, running);
    for (const auto& entry : running) {
      if (!entry->live) continue;
      entry->live = false;
      entry->fn(value);
    }
    state->running = std::move(outer);
  }

 private:
  struct Entry {
    ListenerId id;
    Listener fn;
    bool live;
  };
  struct State {
    std::vector<std::shared_ptr<Entry>> entries;
    std::vector<std::shared_ptr<Entry>> running;
    ListenerId nextId = 0;
  };

  static void RemoveFrom(State& state, ListenerId id) {
    for (const auto& entry : state.running) {
      if (entry->id == id) entry->live = false;
    }
    for (auto it = state.entries.begin(); it != state.entries.end(); ++it) {
      if ((*it)->id == id) {
        (*it)->live = false;
        state.entries.erase(it);
        return;
      }
    }
  }

  std::shared_ptr<State> state_;
};

// The listener of the one request a receiver has in flight, and its time-out. A request without an answer
// in time is failed soundly: its listener hears false at once, and later requests may go; a late answer
// that the channel still gives is honoured once (a paid or watched one reaches the listener, a failed one
// is dropped, the player having been told), unless a newer request went out meanwhile, which then owns
// whatever answer comes.
class ChannelRequestWait {
 public:
  // Adds `listener` for a new request; a timed-out request still waiting for a late answer is forgotten.
  void Begin(ChannelListeners& list, EventOwner* owner, ChannelListeners::Listener listener) {
    Forget(list);
    auto timedOut = std::make_shared<bool>(false);
    timedOut_ = timedOut;
    id_ = list.Add(owner, [timedOut, fn = std::move(listener)](bool value) {
      if (*timedOut && !value) return;
      fn(value);
    });
  }
  // The request had no answer in time: its listener hears false and waits on for a late answer.
  void TimeOut(ChannelListeners& list) {
    if (!timedOut_ || *timedOut_) return;
    list.RunKeeping(id_, false);
    *timedOut_ = true;
  }
  // True while the request that timed out may still be answered.
  bool TimedOut() const { return timedOut_ && *timedOut_; }
  // A result arrived and was delivered: nothing waits any more.
  void Answered() { timedOut_.reset(); }

 private:
  void Forget(ChannelListeners& list) {
    if (TimedOut()) list.Remove(id_);
    timedOut_.reset();
  }

  ChannelListeners::ListenerId id_ = 0;
  std::shared_ptr<bool> timedOut_;
};

}  // namespace anvil
