/*
 * Plays a controller's states: an update moves the current clip's time on, fires the events it
 * crossed, then looks for a transition. Resolve turns state names into indices when a controller
 * is set, and updates work on those. Time counts passes of the clip, so 1.0 is the end of the
 * first pass. Enter is the single way into a state; the entry counter it raises, even on a
 * restart, tells event handling and the idle check that the state changed.
 */
#include "platform/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/GameObject.h"
#include "platform/Log.h"

namespace anvil {
namespace {

// Frame times are summed in floating point; an event at 0.5 of a 1 s clip must fire on the 30th frame at
// 1/60 s even when the sum lands a hair below 0.5.
constexpr double kTimeTolerance = 1e-5;
// A clip far shorter than a frame would fire its events without bound; passes beyond this in one update
// are dropped.
constexpr int64_t kMaxPassesPerUpdate = 1000;

// Keys must be sorted by time. Outside their range the nearest end value holds; between two keys
// the value is linear: with 0 at 0.2 and 1 at 0.6, t = 0.3 gives 0.25.
template <typename Key>
auto Sample(const std::vector<Key>& keys, float t, decltype(Key::value) neutral) -> decltype(Key::value) {
  if (keys.empty()) return neutral;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
  const Key& b = *next;
  const Key& a = *(next - 1);
  const float span = b.time - a.time;
  const float f = span > 0.0f ? (t - a.time) / span : 1.0f;
  return a.value + (b.value - a.value) * f;
}

bool HasTrigger(const AnimatorTransition& t) {
  return std::any_of(t.conditions.begin(), t.conditions.end(),
                     [](const AnimatorCondition& c) { return c.kind == AnimatorCondition::Kind::Trigger; });
}

}  // namespace

AnimatorTransition AnimatorTransition::OnTrigger(std::string from, std::string to, std::string trigger) {
  AnimatorTransition t;
  t.from = std::move(from);
  t.to = std::move(to);
  t.conditions.push_back(AnimatorCondition::Trigger(std::move(trigger)));
  return t;
}

AnimatorTransition AnimatorTransition::OnBool(std::string from, std::string to, std::string name, bool value) {
  AnimatorTransition t;
  t.from = std::move(from);
  t.to = std::move(to);
  t.conditions.push_back(AnimatorCondition::Bool(std::move(name), value));
  return t;
}

// The exit time counts passes: 2.5 on a looping clip is halfway through the third. Without a loop,
// time stops at 1.0, so 2.5 is never reached.
AnimatorTransition AnimatorTransition::OnClipEnd(std::string from, std::string to, float exitTime) {
  AnimatorTransition t;
  t.from = std::move(from);
  t.to = std::move(to);
  t.exitTime = exitTime;
  return t;
}

int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int AnimatorController::DefaultStateIndex() const {
  if (states.empty()) return -1;
  if (defaultState.empty()) return 0;
  const int found = FindState(defaultState);
  return found >= 0 ? found : 0;
}

std::vector<std::string> AnimatorController::Problems() const {
  std::vector<std::string> out;
  if (states.empty()) out.push_back("the controller has no states");
  for (size_t i = 0; i < states.size(); ++i) {
    if (FindState(states[i].name) != static_cast<int>(i)) out.push_back("two states named \"" + states[i].name + "\"");
  }
  if (!defaultState.empty() && FindState(defaultState) < 0) {
    out.push_back("default state \"" + defaultState + "\" does not exist");
  }
  for (const AnimatorTransition& t : transitions) {
    const bool any = t.from == kAnyState;
    const std::string label = "transition " + (any ? std::string("(any)") : "\"" + t.from + "\"") + " -> \"" + t.to + "\"";
    if (!any && FindState(t.from) < 0) out.push_back(label + ": no state \"" + t.from + "\"");
    if (FindState(t.to) < 0) out.push_back(label + ": no state \"" + t.to + "\"");
    // An exit time of 0 is already met on entry, so it does not hold a self-transition back.
    const bool timed = t.exitTime && *t.exitTime > 0.0f;
    if (t.conditions.empty() && !t.exitTime) out.push_back(label + ": has no condition and fires on every update");
    const bool toSelf = any ? t.canTransitionToSelf : t.from == t.to;
    if (toSelf && !timed && !HasTrigger(t)) out.push_back(label + ": restarts its state on every update");
  }
  return out;
}

Animator::Animator(AnimatorControllerRef controller) {
  SetPhases(kAnimate);
  if (controller) SetController(std::move(controller));
}

void Animator::SetController(AnimatorControllerRef controller) {
  controller_ = std::move(controller);
  Resolve();
  if (controller_) {
    for (const std::string& problem : controller_->Problems()) Log::Warning("animator controller: " + problem);
  }
  // A state index kept by Play belongs to the old controller and must not be applied on the next
  // enable.
  pendingState_ = -1;
  Enter(controller_ ? controller_->DefaultStateIndex() : -1);
}

// targets_ has one entry per transition, -1 for an unknown target, so it shares indices with the
// controller's list. The other lists keep declared order, which sets priority. The indices hold
// only while the controller's states and transitions stay unchanged.
void Animator::Resolve() {
  anyTransitions_.clear();
  stateTransitions_.clear();
  targets_.clear();
  known_.clear();
  warned_.clear();
  if (!controller_) return;
  const AnimatorController& c = *controller_;
  stateTransitions_.resize(c.states.size());
  known_.insert(c.parameters.begin(), c.parameters.end());
  for (size_t i = 0; i < c.transitions.size(); ++i) {
    const AnimatorTransition& t = c.transitions[i];
    targets_.push_back(c.FindState(t.to));
    for (const AnimatorCondition& cond : t.conditions) known_.insert(cond.parameter);
    if (t.from == kAnyState) {
      anyTransitions_.push_back(static_cast<int>(i));
    } else if (const int from = c.FindState(t.from); from >= 0) {
      stateTransitions_[static_cast<size_t>(from)].push_back(static_cast<int>(i));
    }
  }
}

void Animator::WarnUnknown(std::string_view name) {
  // A name is known when the controller lists it or a condition uses it. The warning comes once
  // per name until Resolve runs again, and the caller stores the value regardless.
  if (!controller_ || known_.count(name) || warned_.count(name)) return;
  warned_.emplace(name);
  Log::Warning("animator: its controller has no parameter \"" + std::string(name) + "\"");
}

void Animator::SetTrigger(std::string_view name) {
  WarnUnknown(name);
  triggers_.emplace(name);
  ++paramChanges_;
}

void Animator::ResetTrigger(std::string_view name) {
  if (auto it = triggers_.find(name); it != triggers_.end()) {
    triggers_.erase(it);
    ++paramChanges_;
  }
}

bool Animator::IsTriggerSet(std::string_view name) const { return triggers_.find(name) != triggers_.end(); }

void Animator::SetBool(std::string_view name, bool value) {
  WarnUnknown(name);
  ++paramChanges_;
  if (auto it = bools_.find(name); it != bools_.end()) {
    it->second = value;
  } else {
    bools_.emplace(std::string(name), value);
  }
}

// A parameter that was never set reads as false, so a condition wanting false passes from the
// start.
bool Animator::GetBool(std::string_view name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void Animator::Play(std::string_view stateName) {
  const int index = controller_ ? controller_->FindState(stateName) : -1;
  if (index < 0) {
    Log::Warning("animator: no state \"" + std::string(stateName) + "\" to play");
    return;
  }
  Enter(index);
  // OnEnable would otherwise go back to the default state, so a state played while inactive is
  // kept for it.
  pendingState_ = IsActiveAndEnabled() ? -1 : index;
}

bool Animator::IsInState(std::string_view name) const {
  const AnimatorState* s = CurrentState();
  return s && s->name == name;
}

const std::string& Animator::CurrentStateName() const {
  static const std::string kNone;
  const AnimatorState* s = CurrentState();
  return s ? s->name : kNone;
}

const AnimatorState* Animator::CurrentState() const {
  if (!controller_ || state_ < 0) return nullptr;
  return &controller_->states[static_cast<size_t>(state_)];
}

void Animator::Enter(int state) {
  state_ = state;
  time_ = 0.0;
  cursor_ = 0.0;
  // Lets the first update include events at exactly 0; later updates exclude their starting point.
  freshState_ = true;
  ++entries_;
}

void Animator::OnEnable() {
  const int start = pendingState_ >= 0 ? pendingState_ : (controller_ ? controller_->DefaultStateIndex() : -1);
  pendingState_ = -1;
  Enter(start);
}

void Animator::OnAnimate(float deltaTime) {
  if (!controller_ || state_ < 0) return;
  const AnimatorState& state = controller_->states[static_cast<size_t>(state_)];
  const AnimationClip& clip = state.clip;
  const bool looping = clip.loop && clip.length > 0.0f;

  const bool fresh = freshState_;
  freshState_ = false;
  // A clip without length is finished at once: its events all fire on the first update, and exit
  // times up to 1 are met.
  if (clip.length <= 0.0f) {
    time_ = 1.0;
  } else {
    // Passes per second: a 2 s clip with both speeds at 1 gives 0.5, so a 0.1 s frame adds 0.05.
    // Negative speeds count as 0.
    const double rate = static_cast<double>(std::max(0.0f, speed_)) * std::max(0.0f, state.speed) / clip.length;
    time_ += static_cast<double>(deltaTime) * rate;
    if (!looping && time_ + kTimeTolerance >= 1.0) time_ = 1.0;
  }
  const double from = cursor_;
  const double to = time_ + kTimeTolerance;
  // The next span starts where this one ended, tolerance included, so an event fired early by the
  // tolerance does not fire again.
  cursor_ = to;

  // On false the object may be gone or its state replaced, so no member may be touched after it.
  if (!clip.events.empty() && !FireEvents(clip, from, to, fresh)) return;
  // Nothing a transition reads has moved since the last check found none ready.
  if (entries_ == idleEntry_ && paramChanges_ == idleParams_ && time_ + kTimeTolerance < idleUntil_) return;
  // At most one transition is taken per update. When none is ready, the counters and the next exit
  // time are kept so that later updates can skip the check.
  if (!TryTransition()) {
    idleEntry_ = entries_;
    idleParams_ = paramChanges_;
    idleUntil_ = NextExitTime();
  }
}

namespace {

// The first and last pass (k in e + k) of a looping clip's event at `e` crossed in the update's span.
struct Passes {
  int64_t first;
  int64_t last;
};

// Finds each k for which e + k lies after `from` (or on it when inclusive) and not beyond `to`.
// With e = 0.25, from = 0.9 and to = 2.3 the passes are 1 and 2, at 1.25 and 2.25. A last below
// first means none.
Passes PassesCrossed(double e, double from, double to, bool inclusive) {
  int64_t first = inclusive ? static_cast<int64_t>(std::ceil(from - e)) : static_cast<int64_t>(std::floor(from - e)) + 1;
  // An event at 1 on an inclusive span from 0 comes to -1 here, and there is no pass before 0.
  first = std::max<int64_t>(first, 0);
  const int64_t last = std::min(static_cast<int64_t>(std::floor(to - e)), first + kMaxPassesPerUpdate - 1);
  return {first, last};
}

}  // namespace

bool Animator::FireEvents(const AnimationClip& clip, double from, double to, bool inclusive) {
  struct Due {
    double at;
    int64_t pass;
    size_t index;
  };
  const bool looping = clip.loop && clip.length > 0.0f;
  auto eventTime = [&](size_t i) { return std::clamp(static_cast<double>(clip.events[i].normalizedTime), 0.0, 1.0); };
  // Most updates cross no event: they are told apart before anything is gathered.
  bool any = false;
  for (size_t i = 0; i < clip.events.size() && !any; ++i) {
    const double e = eventTime(i);
    if (!looping) {
      any = (inclusive ? e >= from : e > from) && e <= to;
    } else {
      const Passes p = PassesCrossed(e, from, to, inclusive);
      any = p.first <= p.last;
    }
  }
  if (!any) return true;

  std::vector<Due> due;
  for (size_t i = 0; i < clip.events.size(); ++i) {
    const double e = eventTime(i);
    if (!looping) {
      if ((inclusive ? e >= from : e > from) && e <= to) due.push_back({e, 0, i});
      continue;
    }
    const Passes p = PassesCrossed(e, from, to, inclusive);
    for (int64_t k = p.first; k <= p.last; ++k) due.push_back({e + static_cast<double>(k), k, i});
  }
  if (due.size() > 1) {
    // Events at one moment run in pass order: when a loop wraps, an event at 1.0 (pass 0) goes
    // before one at 0.0 (pass 1). Within a pass they keep the clip's order.
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
      if (a.at != b.at) return a.at < b.at;
      return a.pass < b.pass;
    });
  }

  // A handler may replace the controller; this keeps the clip being played alive until the events are done.
  const AnimatorControllerRef hold = controller_;
  // Handlers may deactivate the object, add components to it, change this animator's state or even free
  // the object; the life token and the entry count tell which.
  const std::weak_ptr<void> life = gameObject().LifeToken();
  const uint64_t entry = entries_;
  for (const Due& d : due) {
    const std::string& operation = clip.events[d.index].operation;
    // The count is fixed per event and the list is read by index, since a handler may add
    // components and move the list's storage; a new component gets only the events that follow.
    const size_t count = gameObject().Components().size();
    for (size_t i = 0; i < count; ++i) {
      Component* target = gameObject().Components()[i].get();
      target->OnAnimationEvent(operation);
      // Checked first, as entries_ belongs to this animator and cannot be read once the object is
      // freed.
      if (life.expired()) return false;
      if (entries_ != entry || !IsActiveAndEnabled()) return false;
    }
  }
  return true;
}

bool Animator::Ready(const AnimatorTransition& t) const {
  if (t.exitTime && time_ + kTimeTolerance < *t.exitTime) return false;
  for (const AnimatorCondition& c : t.conditions) {
    if (c.kind == AnimatorCondition::Kind::Trigger) {
      if (!IsTriggerSet(c.parameter)) return false;
    } else if (GetBool(c.parameter) != c.value) {
      return false;
    }
  }
  return true;
}

bool Animator::TryTransition() {
  const AnimatorController& c = *controller_;
  // Only the transition taken uses up its triggers; one that fails on another condition leaves
  // them set for a later update.
  auto take = [&](int index) {
    const AnimatorTransition& t = c.transitions[static_cast<size_t>(index)];
    for (const AnimatorCondition& cond : t.conditions) {
      if (cond.kind == AnimatorCondition::Kind::Trigger) ResetTrigger(cond.parameter);
    }
    Enter(targets_[static_cast<size_t>(index)]);
  };
  // Transitions from any state go before those of the current state, and in each list the first
  // ready one wins.
  for (int index : anyTransitions_) {
    const int target = targets_[static_cast<size_t>(index)];
    const AnimatorTransition& t = c.transitions[static_cast<size_t>(index)];
    if (target < 0 || (target == state_ && !t.canTransitionToSelf) || !Ready(t)) continue;
    take(index);
    return true;
  }
  for (int index : stateTransitions_[static_cast<size_t>(state_)]) {
    const AnimatorTransition& t = c.transitions[static_cast<size_t>(index)];
    if (targets_[static_cast<size_t>(index)] < 0 || !Ready(t)) continue;
    take(index);
    return true;
  }
  return false;
}

double Animator::NextExitTime() const {
  const AnimatorController& c = *controller_;
  double next = std::numeric_limits<double>::infinity();
  // An exit time already passed was held back by something other than time, and a change there
  // raises a counter. So only those ahead matter: at 0.7 with exits at 0.5 and 1.0 the result is
  // 1.0.
  auto consider = [&](int index) {
    const AnimatorTransition& t = c.transitions[static_cast<size_t>(index)];
    if (t.exitTime && time_ + kTimeTolerance < *t.exitTime) next = std::min(next, static_cast<double>(*t.exitTime));
  };
  for (int index : anyTransitions_) consider(index);
  for (int index : stateTransitions_[static_cast<size_t>(state_)]) consider(index);
  return next;
}

// A looping time of 2.25 gives 0.25; without a loop the position stays at 1 after the end.
float Animator::ClipPosition() const {
  const AnimatorState* s = CurrentState();
  if (!s) return 0.0f;
  if (s->clip.loop && s->clip.length > 0.0f) return static_cast<float>(time_ - std::floor(time_));
  return static_cast<float>(std::clamp(time_, 0.0, 1.0));
}

// Without a state or without keys the neutral value is returned: zero here, 1 for scale, alpha and
// fill.
Vec2 Animator::CurrentOffset() const {
  const AnimatorState* s = CurrentState();
  return s ? Sample(s->clip.offset, ClipPosition(), Vec2{}) : Vec2{};
}

Vec2 Animator::CurrentScale() const {
  const AnimatorState* s = CurrentState();
  return s ? Sample(s->clip.scale, ClipPosition(), Vec2{1.0f, 1.0f}) : Vec2{1.0f, 1.0f};
}

float Animator::CurrentAlpha() const {
  const AnimatorState* s = CurrentState();
  return s ? Sample(s->clip.alpha, ClipPosition(), 1.0f) : 1.0f;
}

float Animator::CurrentFill() const {
  const AnimatorState* s = CurrentState();
  return s ? Sample(s->clip.fill, ClipPosition(), 1.0f) : 1.0f;
}

}  // namespace anvil
