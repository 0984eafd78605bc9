#include <gtest/gtest.h>

#include <map>

#include "PlaySceneFixture.h"
#include "board/EquipPet.h"
#include "combat/Generator.h"
#include "combat/MonsterDamage.h"
#include "combat/MonsterMove.h"
#include "combat/PlayerWpState.h"
#include "combat/StageManager.h"

namespace anvil::test {
namespace {

// A day of play on the real main scene: stages won and lost, free rages at bosses, dungeon visits and
// chapter jumps. After every frame: at most one monster on the strip and at most one death report (a
// kill or a withdrawal) per monster between its spawn and its return to the pool.
class CombatSoak : public PlaySceneFixture {};

TEST_F(CombatSoak, TwentyFourHoursNeverTwoMonstersNorASecondDeathReport) {
  StartPlay();
  auto& gen = Get<Generator>("Main/Generator");
  auto& stages = Get<StageManager>("Main/StageManager");
  auto& pets = Get<EquipPet>("Main/EquipPet");
  auto& weapon = Get<PlayerWpState>("Main/EquipWeapon0");
  // Strong enough to clear a few hundred stages before the bosses win again.
  weapon._artifactBonus[0] = 20000.0;
  weapon.TotalValue();
  gen._crazyModeRate = 50;
  pets._maxMakeTearLevel = stages._unlockPtLv;
  gm().SetDiamond(1e6);

  std::map<GameObject*, int> reports;
  int kills = 0, withdrawals = 0, spawns = 0, worst = 0;
  EventOwner listener;
  MonsterMove::MonsterAppearEvent.Add(&listener, [&](MonsterMove* m) {
    reports[&m->gameObject()] = 0;
    ++spawns;
  });
  MonsterDamage::MonsterDieEvent.Add(&listener, [&](bool success, GameObject* m) {
    worst = std::max(worst, ++reports[m]);
    ++(success ? kills : withdrawals);
  });

  constexpr long long kFrames = 24LL * 3600 * 60;
  GameObject* strip = gen._genPoint;
  for (long long frame = 1; frame <= kFrames; ++frame) {
    Frames(1);
    ASSERT_LE(strip->ChildCount(), 1u) << "two monsters on the strip at frame " << frame;
    ASSERT_LE(worst, 1) << "a second death report at frame " << frame;
    if (frame % (3 * 3600 * 60) == 0) stages.PassCheck();
    if (frame % (5 * 3600 * 60) == 0) {
      stages._clickChapNum = gen._curChapter % 8 + 1;
      stages.ClickStart();
    }
  }
  EXPECT_GT(spawns, 2000);
  EXPECT_GT(kills, 2000);
  EXPECT_GT(withdrawals, 0) << "some boss fights were lost";
  EXPECT_GT(stages._rankingRecords, 20) << "stages were cleared";
}

}  // namespace
}  // namespace anvil::test
