#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/AtomicSharedPtr.h"

namespace anvil {

// Something that can own event handlers: when it is destroyed, every handler it added is removed, so an
// event never calls into a dead object. Components are owners.
class EventOwner {
 public:
  EventOwner() = default;
  EventOwner(const EventOwner&) = delete;
  EventOwner& operator=(const EventOwner&) = delete;
  virtual ~EventOwner() { DetachAllHandlers(); }

  // Removes every handler this owner added to any event.
  void DetachAllHandlers() {
    auto detachers = std::move(detachers_);
    detachers_.clear();
    pruneAt_ = kFirstPrune;
    for (auto& d : detachers) d.detach();
  }

  // Records how to remove one handler; called by events when a handler is added. `handler` is the
  // handler's own record: once it is gone (removed from its event some other way) the detacher is
  // dropped, so an owner that adds and removes handlers again and again keeps a bounded list.
  void AddDetacher(std::function<void()> detach, std::weak_ptr<const void> handler = {}) {
    if (detachers_.size() >= pruneAt_) {
      std::erase_if(detachers_, [](const Detacher& d) { return d.tracked && d.handler.expired(); });
      pruneAt_ = std::max(kFirstPrune, 2 * detachers_.size());
    }
    const bool tracked = !handler.expired();
    detachers_.push_back(Detacher{std::move(detach), std::move(handler), tracked});
  }

  // Number of detachers held, for tests.
  size_t DetacherCount() const { return detachers_.size(); }

 private:
  struct Detacher {
    std::function<void()> detach;
    std::weak_ptr<const void> handler;
    bool tracked = false;
  };
  static constexpr size_t kFirstPrune = 16;

  std::vector<Detacher> detachers_;
  size_t pruneAt_ = kFirstPrune;
};

// A multicast list of handlers. Handlers run in the order they were added. Adding and removing replaces
// the list atomically (copy-on-write, safe from any thread); a raise works on the list as it was when the
// raise began, so a handler added during a raise is not called by it, and a handler removed during a
// raise (its owner destroyed) is skipped.
template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using HandlerId = uint64_t;

  Event() : state_(std::make_shared<State>()) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Adds a handler owned by `owner` (removed when the owner is destroyed); returns its id.
  HandlerId Add(EventOwner* owner, Handler handler) {
    const HandlerId id = state_->nextId.fetch_add(1) + 1;
    auto entry = std::make_shared<Entry>(id, std::move(handler));
    Replace([&](List& list) { list.push_back(entry); });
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

  // Removes the handler with this id; unknown ids are ignored.
  void Remove(HandlerId id) { RemoveFrom(*state_, id); }

  // Calls every live handler in order of addition.
  void Raise(Args... args) const {
    auto list = state_->list.load();
    if (!list) return;
    for (const auto& entry : *list) {
      if (entry->live.load()) entry->fn(args...);
    }
  }

  // Number of handlers currently added.
  size_t Count() const {
    auto list = state_->list.load();
    return list ? list->size() : 0;
  }

  // Removes every handler.
  void Clear() {
    Replace([](List& list) {
      for (auto& e : list) e->live.store(false);
      list.clear();
    });
  }

 private:
  struct Entry {
    Entry(HandlerId i, Handler f) : id(i), fn(std::move(f)) {}
    HandlerId id;
    Handler fn;
    std::atomic<bool> live{true};
  };
  using List = std::vector<std::shared_ptr<Entry>>;
  struct State {
    AtomicSharedPtr<const List> list;
    std::atomic<HandlerId> nextId{0};
  };

  template <typename Edit>
  static void ReplaceIn(State& state, Edit edit) {
    auto current = state.list.load();
    for (;;) {
      auto next = current ? std::make_shared<List>(*current) : std::make_shared<List>();
      edit(*next);
      std::shared_ptr<const List> replacement = std::move(next);
      if (state.list.compare_exchange_weak(current, replacement)) return;
    }
  }
  template <typename Edit>
  void Replace(Edit edit) { ReplaceIn(*state_, edit); }

  static void RemoveFrom(State& state, HandlerId id) {
    ReplaceIn(state, [id](List& list) {
      for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->id == id) {
          (*it)->live.store(false);
          list.erase(it);
          return;
        }
      }
    });
  }

  std::shared_ptr<State> state_;
};

}  // namespace anvil
