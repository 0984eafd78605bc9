#pragma once
#include <string>
#include <vector>

#include "platform/Animator.h"

namespace anvil::scenes {

// The animator controllers of the battle strip; their clip events drive the fight through the relay.

// The warrior: walk, a swing of `swing` seconds and a double swing.
AnimatorControllerRef WarriorController(float swing);
// A monster: idle, and a short hit flash.
AnimatorControllerRef MonsterController();
// A one-shot effect of `seconds` that drifts by `drift`, fades and calls `end` at its end.
AnimatorControllerRef CombatEffectController(float seconds, Vec2 drift, std::vector<std::string> triggers,
                                             std::string end = "DestroyAniEvent");
// The stage-change curtain: each clip changes the backgrounds at its middle and starts the next monster.
AnimatorControllerRef StageChangeController();
// A pet's attack by animation: the hit lands at its middle.
AnimatorControllerRef PetAttackController();

}  // namespace anvil::scenes
