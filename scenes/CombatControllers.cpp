/*
 * Builds the animator controllers of the fight: states with their clips, and the triggers, bools
 * and clip ends that move between them. Key and event times are fractions of a clip's length, so
 * one layout fits a swing of whatever duration. Clip events are plain strings and must match the
 * names handled where the controller is used. MonsterController and PetAttackController hand out
 * one shared controller, while the other builders make a new one per call.
 */
#include "scenes/CombatControllers.h"

#include "scenes/SceneKit.h"

namespace anvil::scenes {

// `swing` is built into both attack clips, so warriors of different speed need their own
// controller. With a swing of 1.0 the Attack event falls at 0.35 s, with 0.5 at 0.175 s.
AnimatorControllerRef WarriorController(float swing) {
  auto c = std::make_shared<AnimatorController>();
  AnimationClip move = Clip("Move", 0.8f, true);
  move.offset = {{0.0f, {0.0f, 0.0f}}, {0.5f, {0.0f, 0.08f}}, {1.0f, {0.0f, 0.0f}}};
  AnimationClip attack = Clip("Attack", swing);
  attack.events = {{0.35f, "Attack"},
                   {0.4f, "AttackEffect"},
                   {0.5f, "LightningAttackAnimationEvent"},
                   {0.95f, "AttackEndEvent"}};
  attack.offset = {{0.0f, {0.0f, 0.0f}}, {0.3f, {0.25f, 0.0f}}, {0.5f, {0.0f, 0.0f}}};
  AnimationClip twice = Clip("DoubleAttack", swing);
  // Both hits share the one swing time, and each lands just after a lunge peaks (0.2 and 0.55).
  // AttackEndEvent comes once, after the second hit.
  twice.events = {{0.25f, "Attack"}, {0.3f, "AttackEffect"}, {0.6f, "Attack"}, {0.65f, "AttackEffect"},
                  {0.7f, "LightningAttackAnimationEvent"}, {0.95f, "AttackEndEvent"}};
  twice.offset = {{0.0f, {0.0f, 0.0f}}, {0.2f, {0.25f, 0.0f}}, {0.4f, {0.0f, 0.0f}},
                  {0.55f, {0.25f, 0.0f}}, {0.75f, {0.0f, 0.0f}}};
  c->states = {{"Move", move, 1.0f}, {"Attack", attack, 1.0f}, {"DoubleAttack", twice, 1.0f}};
  c->defaultState = "Move";
  c->parameters = {"Move", "Attack", "DoubleAttack"};
  using T = AnimatorTransition;
  using C = AnimatorCondition;
  T toAttack{"Move", "Attack", {C::Trigger("Attack"), C::Bool("Move", false)}, std::nullopt, false};
  T toDouble{"Move", "DoubleAttack", {C::Trigger("DoubleAttack"), C::Bool("Move", false)}, std::nullopt, false};
  // Chained swings carry 1.0 where the transitions out of Move carry nullopt: the next swing waits
  // until the current clip has played out.
  T again{"Attack", "Attack", {C::Trigger("Attack")}, 1.0f, false};
  T againDouble{"Attack", "DoubleAttack", {C::Trigger("DoubleAttack")}, 1.0f, false};
  T doubleAgain{"DoubleAttack", "Attack", {C::Trigger("Attack")}, 1.0f, false};
  T doubleDouble{"DoubleAttack", "DoubleAttack", {C::Trigger("DoubleAttack")}, 1.0f, false};
  // A swing goes back to walking on the Move bool, not on its clip's end, so with Move false and
  // no trigger the warrior stays in the attack state.
  c->transitions = {T::OnBool("Attack", "Move", "Move", true), T::OnBool("DoubleAttack", "Move", "Move", true),
                    toAttack, toDouble, again, againDouble, doubleAgain, doubleDouble};
  return c;
}

AnimatorControllerRef MonsterController() {
  static const AnimatorControllerRef controller = [] {
    auto c = std::make_shared<AnimatorController>();
    AnimationClip idle = Clip("Idle", 1.2f, true);
    idle.scale = {{0.0f, {1.0f, 1.0f}}, {0.5f, {1.0f, 1.04f}}, {1.0f, {1.0f, 1.0f}}};
    AnimationClip damage = Clip("Damage", 0.3f);
    damage.events = {{0.0f, "DamagedEffectStart"}, {0.6f, "DamagedEffectEnd"}, {1.0f, "SetIdle"}};
    damage.offset = {{0.0f, {0.12f, 0.0f}}, {1.0f, {0.0f, 0.0f}}};
    c->states = {{"Idle", idle, 1.0f}, {"Damage", damage, 1.0f}};
    c->defaultState = "Idle";
    c->parameters = {"Damage", "Idle"};
    // Allowing the state to enter itself lets a second hit restart a flash that is still running.
    AnimatorTransition hit = AnimatorTransition::OnTrigger(std::string(kAnyState), "Damage", "Damage");
    hit.canTransitionToSelf = true;
    c->transitions = {hit, AnimatorTransition::OnTrigger("Damage", "Idle", "Idle"),
                      AnimatorTransition::OnClipEnd("Damage", "Idle")};
    return AnimatorControllerRef(c);
  }();
  return controller;
}

AnimatorControllerRef CombatEffectController(float seconds, Vec2 drift, std::vector<std::string> triggers,
                                             std::string end) {
  auto c = std::make_shared<AnimatorController>();
  AnimationClip play = Clip("Play", seconds);
  play.events = {{1.0f, std::move(end)}};
  play.offset = {{0.0f, {0.0f, 0.0f}}, {1.0f, drift}};
  // The effect stays opaque for 70% of its life, so one of 2 s starts to fade at 1.4 s. Nothing
  // leads out of Play: the triggers are declared as parameters but drive no transition.
  play.alpha = {{0.0f, 1.0f}, {0.7f, 1.0f}, {1.0f, 0.0f}};
  c->states = {{"Play", play, 1.0f}};
  c->defaultState = "Play";
  c->parameters = std::move(triggers);
  return c;
}

AnimatorControllerRef StageChangeController() {
  auto c = std::make_shared<AnimatorController>();
  auto change = [](std::string name, int kind) {
    AnimationClip clip = Clip(std::move(name), 1.2f);
    // The swap at 0.5 happens while the curtain is opaque (0.4 to 0.6), which hides the change of
    // picture. `kind` travels inside the event name, as in "ChangeStageBackground(1)" for
    // FailRegen.
    clip.events = {{0.5f, "ChangeStageBackground(" + std::to_string(kind) + ")"}, {0.9f, "CheckGen"},
                   {1.0f, "SetActiveFalse"}};
    clip.alpha = {{0.0f, 0.0f}, {0.4f, 1.0f}, {0.6f, 1.0f}, {1.0f, 0.0f}};
    return clip;
  };
  c->states = {{"Idle", Clip("Idle", 1.0f, true), 1.0f},
               {"SuccessRegen", change("SuccessRegen", 0), 1.0f},
               {"FailRegen", change("FailRegen", 1), 1.0f},
               {"ChangeRegen", change("ChangeRegen", 2), 1.0f}};
  c->defaultState = "Idle";
  for (const char* name : {"SuccessRegen", "FailRegen", "ChangeRegen"}) {
    AnimatorTransition t = AnimatorTransition::OnTrigger(std::string(kAnyState), name, name);
    t.canTransitionToSelf = true;
    c->transitions.push_back(t);
  }
  return c;
}

AnimatorControllerRef PetAttackController() {
  static const AnimatorControllerRef controller = [] {
    auto c = std::make_shared<AnimatorController>();
    AnimationClip attack = Clip("Attack", 0.5f);
    attack.events = {{0.6f, "PetAttack"}};
    // The lunge is at its furthest at 0.6, the moment of the PetAttack event, 0.3 s into the clip.
    attack.offset = {{0.0f, {0.0f, 0.0f}}, {0.6f, {0.5f, 0.0f}}, {1.0f, {0.0f, 0.0f}}};
    c->states = {{"Attack", attack, 1.0f}};
    c->defaultState = "Attack";
    return AnimatorControllerRef(c);
  }();
  return controller;
}

}  // namespace anvil::scenes
