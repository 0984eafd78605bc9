#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace anvil {

// A named operation a clip calls when its playback reaches a normalised time (0 = start, 1 = end).
struct AnimationEvent {
  float normalizedTime = 0.0f;
  std::string operation;
};

// One key of a float track: the value at a normalised time of the clip.
struct FloatKey {
  float time = 0.0f;
  float value = 0.0f;
};

// One key of a vector track: the value at a normalised time of the clip.
struct Vec2Key {
  float time = 0.0f;
  Vec2 value;
};

// A clip: length in seconds, loop flag, the events it calls and optional keyframed tracks, linearly
// interpolated between keys and held flat before the first and after the last key. Tracks left empty do
// not animate their property. Keys and events are given in increasing time.
struct AnimationClip {
  std::string name;
  float length = 1.0f;  // seconds; a length of 0 or less plays as an instant, non-looping clip
  bool loop = false;
  std::vector<AnimationEvent> events;
  std::vector<Vec2Key> offset;  // added to the object's local position when drawn
  std::vector<Vec2Key> scale;   // multiplies the object's local scale when drawn
  std::vector<FloatKey> alpha;  // multiplies the colour alpha of the object's graphic
  std::vector<FloatKey> fill;   // multiplies the fill amount of the object's image
};

// A state of a controller: a name, the clip it plays and a speed multiplier for that clip.
struct AnimatorState {
  std::string name;
  AnimationClip clip;
  float speed = 1.0f;
};

// One condition of a transition: a trigger that must be set, or a bool that must have a value.
struct AnimatorCondition {
  enum class Kind { Trigger, Bool };
  Kind kind = Kind::Trigger;
  std::string parameter;
  bool value = true;  // for Bool: the value the parameter must have

  // A condition on a set trigger; the transition that takes it consumes the trigger.
  static AnimatorCondition Trigger(std::string name) { return {Kind::Trigger, std::move(name), true}; }
  // A condition on a bool parameter having the given value.
  static AnimatorCondition Bool(std::string name, bool value) { return {Kind::Bool, std::move(name), value}; }
};

// The `from` of a transition that may leave any state.
inline constexpr std::string_view kAnyState = "";

// A transition between states. It may be taken when every condition holds and, if it has an exit time,
// once the current state's normalised time has reached it (1 = the end of the clip's first pass).
struct AnimatorTransition {
  std::string from;  // a state name, or kAnyState
  std::string to;
  std::vector<AnimatorCondition> conditions;
  std::optional<float> exitTime;
  // For transitions from any state: whether it may restart the state it leads to. Transitions named from a
  // state to the same state always restart it.
  bool canTransitionToSelf = false;

  // A transition taken when the trigger is set.
  static AnimatorTransition OnTrigger(std::string from, std::string to, std::string trigger);
  // A transition taken while the bool parameter has the value.
  static AnimatorTransition OnBool(std::string from, std::string to, std::string name, bool value);
  // A transition taken when the state's normalised time reaches exitTime (1: when a non-looping clip ends).
  static AnimatorTransition OnClipEnd(std::string from, std::string to, float exitTime = 1.0f);
};

// States, the default state, transitions and parameter names. Built once by a scene builder (or read from
// data) and shared, read-only, by every animator that plays it.
struct AnimatorController {
  std::vector<AnimatorState> states;
  std::string defaultState;  // empty: the first state
  std::vector<AnimatorTransition> transitions;
  // Parameter names; names used by transition conditions count as declared too.
  std::vector<std::string> parameters;

  // Index of the state with this name, or -1.
  int FindState(std::string_view name) const;
  // Index of the state an animator starts in, or -1 when there are no states.
  int DefaultStateIndex() const;
  // Mistakes in the data (unknown state names, a missing default state, transitions that would fire on
  // every update); empty when the controller is sound. Called when it is given to an animator.
  std::vector<std::string> Problems() const;
};

using AnimatorControllerRef = std::shared_ptr<const AnimatorController>;

// Plays a controller on its object. It runs in the engine's animator step of the frame (after routines,
// before the late per-frame calls). One update, with the frame time dt:
//   1. Advance: the current state's normalised time grows by dt * Speed() * state speed / clip length
//      (negative speeds count as 0). A non-looping clip stops at 1; a looping one keeps counting (2.5 is
//      halfway through the third pass).
//   2. Events: every clip event whose time was crossed since the last update fires, in time order, once
//      per pass (a looping clip fires again on each pass, several times if a long frame spans several
//      passes; at a wrap the end of one pass comes before the start of the next). The first update after
//      entering a state includes time 0. Each event calls OnAnimationEvent(operation) on every component
//      of the object, enabled or not, in component order (components added by a handler wait for the
//      next event). If a handler disables this animator or deactivates its object, or changes its state
//      (Play, SetController), the update ends there: no further events and no transition.
//   3. Transitions: the first transition that may be taken, looking first at those from any state and
//      then at those from the current state, each in controller order, is taken: it consumes the triggers
//      of its conditions and enters its target at time 0. At most one transition per update; the new
//      state's events at time 0 fire on the next update.
// Parameters (triggers, bools) keep their values while the object is inactive. Each time the animator is
// enabled (its object activated, or the component enabled) it restarts in the default state at time 0, or
// in the state given to Play while it was inactive.
class Animator final : public Component {
 public:
  // An animator playing `controller` (or none, to be set later).
  explicit Animator(AnimatorControllerRef controller = nullptr);

  // Replaces the controller; when the animator is active it restarts in the default state at once.
  void SetController(AnimatorControllerRef controller);
  const AnimatorControllerRef& Controller() const { return controller_; }

  // Sets a trigger; it stays set until a transition consumes it or ResetTrigger clears it.
  void SetTrigger(std::string_view name);
  // Clears a trigger that no transition consumed.
  void ResetTrigger(std::string_view name);
  // True while the trigger is set.
  bool IsTriggerSet(std::string_view name) const;
  // Sets a bool parameter.
  void SetBool(std::string_view name, bool value);
  // Value of a bool parameter; false when it was never set.
  bool GetBool(std::string_view name) const;

  // Playback speed of the whole animator; multiplies each state's speed. 0 freezes playback.
  void SetSpeed(float speed) { speed_ = speed; }
  float Speed() const { return speed_; }

  // Jumps to a state at time 0 (its time-0 events fire on the next update). On an inactive animator the
  // state is the one it starts in when next enabled. An unknown name logs a warning and changes nothing.
  void Play(std::string_view stateName);
  // True when the current state has this name.
  bool IsInState(std::string_view name) const;
  // Name of the current state, or empty without a controller.
  const std::string& CurrentStateName() const;
  // The current state, or nullptr without a controller.
  const AnimatorState* CurrentState() const;
  // Normalised time of the current state: 0 at entry, 1 at the end of the first pass; bounded by 1 for
  // non-looping clips, unbounded for looping ones.
  double NormalizedTime() const { return time_; }

  // Animated values of the current clip at its current time, read by the renderer. A property the clip
  // does not animate gives its neutral value: offset (0, 0), scale (1, 1), alpha 1, fill 1.
  Vec2 CurrentOffset() const;
  Vec2 CurrentScale() const;
  float CurrentAlpha() const;
  float CurrentFill() const;

 protected:
  void OnEnable() override;
  void OnAnimate(float deltaTime) override;

 private:
  void Resolve();
  void Enter(int state);
  // Clip position in 0..1 used to sample the tracks.
  float ClipPosition() const;
  // Fires the clip's events crossed in (from, to] of the unbounded normalised time (including `from`
  // when inclusive). Returns false when a handler ended the update (or destroyed the object).
  bool FireEvents(const AnimationClip& clip, double from, double to, bool inclusive);
  bool TryTransition();
  bool Ready(const AnimatorTransition& t) const;
  // The earliest exit time of the current state's transitions that its normalised time has not reached;
  // infinity when there is none.
  double NextExitTime() const;
  void WarnUnknown(std::string_view name);

  AnimatorControllerRef controller_;
  // Transition indices from any state, and per state index.
  std::vector<int> anyTransitions_;
  std::vector<std::vector<int>> stateTransitions_;
  std::vector<int> targets_;  // target state index per transition, -1 when unknown
  std::set<std::string, std::less<>> known_;
  std::set<std::string, std::less<>> warned_;

  std::set<std::string, std::less<>> triggers_;
  std::map<std::string, bool, std::less<>> bools_;
  float speed_ = 1.0f;

  int state_ = -1;
  int pendingState_ = -1;  // Play on an inactive animator
  double time_ = 0.0;
  double cursor_ = 0.0;     // normalised time up to which events have fired
  bool freshState_ = true;  // the next update includes time 0
  uint64_t entries_ = 0;    // counts state entries, so an update notices a handler's Play
  uint64_t paramChanges_ = 0;  // counts changes of triggers and bools
  // The last transition check that found none ready: the state entry and parameter changes it saw, and
  // the earliest exit time still ahead of it. Until one of them moves no transition can become ready.
  uint64_t idleEntry_ = ~uint64_t{0};
  uint64_t idleParams_ = 0;
  double idleUntil_ = 0.0;
};

}  // namespace anvil
