// The fight in the driver: the warrior, the stage and the monster on the strip, and the helper that moves
// the player to a stage.
#include "app/cli/CliParts.h"
#include "board/GameManager.h"
#include "combat/CombatLimits.h"
#include "combat/Generator.h"
#include "combat/MonsterDamage.h"
#include "combat/PlayerState.h"
#include "combat/StageManager.h"

namespace anvil {
namespace {

using nlohmann::json;

// The highest stage `set stage` moves to.
constexpr long long kMaxSetStage = 1000000;

// Adds up to three keys to `state`. `warrior` depends only on PlayerState, while `stage` and
// `monster` both depend on the Generator. A missing component leaves its key out instead of
// writing null, so a reader has to treat an absent key as "not in this scene".
void CombatState(CliContext& cli, json& out) {
  if (auto* player = cli.Find<PlayerState>()) {
    out["warrior"] = {{"id", player->_warriorId},
                      {"oriId", player->_oriId},
                      {"warriorBuy", player->_warriorBuy},
                      {"warriorBuyCount", player->_warriorBuyCount},
                      {"totalDamage", player->_totalDamage},
                      {"criTotalDamage", player->_criTotalDamage},
                      {"hp", player->_hp},
                      {"lightningDmg", player->_lightningDmg},
                      {"criLightningDmg", player->_criLightningDmg},
                      {"attackSpeedTotal", player->_attackSpeedTotal},
                      {"moveSpeedTotal", player->_moveSpeedTotal},
                      {"crazyMode", player->_crazyMode},
                      {"attacking", player->_attacking}};
  }
  // Nothing below can be filled without the Generator, so `stage` is left out even when a
  // StageManager is present.
  auto* generator = cli.Find<Generator>();
  if (!generator) return;
  // These two are optional. Without them the figures they supply fall back to 0 or false below,
  // and the rest of `stage` is still written.
  auto* stages = cli.Find<StageManager>();
  auto* gm = cli.Find<GameManager>();
  out["stage"] = {{"chapter", generator->_curChapter},
                  {"stage", generator->_curStage},
                  {"kills", generator->_curMonKillCount},
                  {"chapNum", stages ? stages->_chapNum : 0},
                  {"chapterMaxStage", generator->_chapterMaxStage},
                  {"stageLevel", generator->_stageLevel},
                  {"monsterHp", generator->_monsterHp},
                  {"totalCoin", gm ? gm->_totalCoin : 0.0},
                  {"stageBonus", generator->_stageBonus},
                  {"special", generator->_special},
                  {"specialRemainTime", stages ? stages->_specialRemainTime : 0.0f},
                  {"todaySpecial", stages ? stages->_todaySpecial : false}};
  // Null is written first and replaced only when there is a current monster that carries
  // MonsterDamage. The key therefore exists whenever a Generator does, and null means there is no
  // monster to report.
  out["monster"] = nullptr;
  if (GameObject* monster = generator->CurrentMonster()) {
    if (auto* damage = monster->GetComponent<MonsterDamage>()) {
      out["monster"] = {{"hp", damage->_curHp}, {"maxHp", damage->_maxHp}, {"boss", damage->IsBoss()},
                        {"name", monster->Name()}, {"x", monster->Position().x}};
    }
  }
}

// `set stage C S`: chapter C, stage S, that chapter's best stage raised to S, the figures recomputed.
std::optional<json> SetStage(CliContext& cli, const std::vector<std::string>& words) {
  // The count includes `set` and `stage` themselves. A wrong count comes back as nullopt and not
  // as a CliFail reply, so the caller can tell a malformed command from a refused value.
  if (words.size() != 4) return std::nullopt;
  auto* generator = cli.Find<Generator>();
  if (!generator) return CliFail("no monster generator in this scene");
  auto chapter = CliCount(words[2]);
  auto stage = CliCount(words[3]);
  // The empty result must be tested first, because the later comparisons dereference it.
  if (!chapter || *chapter < 1 || *chapter > CHAPTER_COUNT) {
    return CliFail("set stage takes a chapter 1.." + std::to_string(CHAPTER_COUNT));
  }
  // The message spells the limit out, so it has to change together with kMaxSetStage. For 1000000
  // the stage is accepted, for 1000001 it is refused.
  if (!stage || *stage < 1 || *stage > kMaxSetStage) return CliFail("set stage takes a stage 1..1000000");
  // Both numbers have passed their range checks, so narrowing them from long long to int keeps
  // their values.
  generator->SetPosition(static_cast<int>(*chapter), static_cast<int>(*stage), 0);
  return CliOk();
}

}  // namespace

// CombatState and SetStage have internal linkage, so this function is how the rest of the program
// gets them.
void AddCombatCliPart(CliCommands& commands) {
  commands.AddState(CombatState);
  commands.AddSetter("stage", "set stage C S", SetStage);
}

}  // namespace anvil
