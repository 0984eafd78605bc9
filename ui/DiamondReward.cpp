/*
 * Credits the diamonds first, then starts their flight from the position of the prefab selected by
 * _PrefabNum, or from a default Vec2 without one.
 */
#include "ui/DiamondReward.h"

#include "board/GameManager.h"

namespace anvil {

void PayDiamonds(GameManager& gm, double amount, int flying) {
  gm.AddDiamond(amount);
  const PrefabRef dia = gm._PrefabNum < static_cast<int>(gm._diamondPrefab.size()) ? gm._diamondPrefab[gm._PrefabNum] : nullptr;
  const Vec2 at = dia ? dia->position : Vec2{};
  gm.StartItemMoveAniCoroutine(flying, dia, at.x, at.y, "Move", "LastMove");
}

}  // namespace anvil
