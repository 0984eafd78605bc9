#include "app/sim/GreedyPolicy.h"

#include "board/AutoMakeOnOff.h"
#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "combat/Generator.h"
#include "combat/StageManager.h"

namespace anvil {
namespace {

// A skill button a person would press: shown and not counting down.
bool Ready(AutoMakeOnOff* skill) {
  auto* cooldown = dynamic_cast<SkillOnOff*>(skill);
  return cooldown && cooldown->gameObject().ActiveInHierarchy() && !cooldown->CoolingDown();
}

}  // namespace

Turn GreedyPolicy::Play(Hands& hands) {
  const bool acted = AnswerPopups(hands) || FollowGuide(hands) || EnterDungeon(hands) || GoToNewChapter(hands) ||
                     MergeAPair(hands) || OpenABag(hands) || ChangeTab(hands) || UseForgeSkills(hands) ||
                     Forge(hands);
  return acted ? Turn::Acted : Turn::Waited;
}

bool GreedyPolicy::UseForgeSkills(Hands& hands) {
  GameManager& gm = hands.Manager();
  if (!gm.HasRoom(ClampKind(gm._curTap))) return false;
  if (gm.CurMakeNum() == 0 && Ready(gm._skillOnOff[0]) && PressAndWatch(hands, "MakeFullSkill")) return true;
  return !gm._anvilSkill && Ready(gm._skillOnOff[1]) && PressAndWatch(hands, "AnvilSkill");
}

bool GreedyPolicy::EnterDungeon(Hands& hands) {
  StageManager& stages = hands.Stages();
  if (hands.Fight()._special || !stages._todaySpecial) return false;
  if (hands.Category(KIND_PET)._maxMakeTearLevel < stages._unlockPtLv) return false;
  if (!dungeonRetry_.Due(hands.Game().GetEngine().FrameCount(), RETRY_FRAMES)) return false;
  if (!PressAndWatch(hands, "MoreBtn")) return false;
  if (PressAndWatch(hands, "MapBtn")) {
    PressAndWatch(hands, "DungeonBtn");
    PressAndWatch(hands, "DungeonStartBtn");
    PressAndWatch(hands, "Canvas/Panels/MapPanel/BackBtn");
  } else {
    PressAndWatch(hands, "MoreBtnOpen");
  }
  return true;
}

}  // namespace anvil
