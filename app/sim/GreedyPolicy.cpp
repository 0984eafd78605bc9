#include "app/sim/GreedyPolicy.h"

#include <array>
#include <map>

#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "combat/Generator.h"
#include "combat/StageManager.h"
#include "upgrades/SkillOnOff.h"
#include "upgrades/WarriorUpgrade.h"

namespace anvil {
namespace {

// The greedy player's taste: what one level of each upgrade row is worth, in the same made-up unit for
// every row. Rows that speed up every later step (forge tiers, forge speed, the automatic maker and
// combine, game speed, warrior level) are worth most.
const std::map<std::string, double, std::less<>>& LevelValues() {
  static const std::map<std::string, double, std::less<>> values = {
      {"WUp0", 5.0},  {"WUp1", 2.0},  {"WUp2", 1.0},  {"WUp3", 3.0},  {"WUp4", 2.0},  {"WUp5", 2.0},
      {"WUp6", 2.0},  {"WUp7", 2.0},  {"WUp8", 2.0},  {"WUp9", 1.0},  {"WUp10", 1.0}, {"WUp11", 1.0},
      {"WUp12", 2.0}, {"WUp13", 2.0}, {"WUp14", 4.0}, {"Up0", 4.0},   {"Up1", 2.0},   {"Up2", 2.0},
      {"Up3", 2.0},   {"Up4", 3.0},   {"Up5", 2.0},   {"Up6", 1.0},   {"Up7", 2.0},   {"Up8", 1.0},
      {"Up9", 1.0},   {"Up11", 1.0},  {"Up12", 8.0},  {"Up13", 8.0},  {"Up14", 8.0},  {"Up15", 8.0},
      {"Up16", 4.0},  {"Up17", 4.0},
  };
  return values;
}

// The skill buttons by the board and the strip.
constexpr std::array<const char*, 4> kSkills = {"RageSkillBtn", "LightningSkillBtn", "MakeFullSkill", "AnvilSkill"};

}  // namespace

double GreedyPolicy::LevelValue(const std::string& key) const {
  const auto it = LevelValues().find(key);
  return it == LevelValues().end() ? 1.0 : it->second;
}

Turn GreedyPolicy::Play(Hands& hands) {
  const bool acted = AnswerPopups(hands) || CloseStrayPanel(hands) || TapFlyer(hands) || FollowGuide(hands) || EnterDungeon(hands) || PickChapter(hands) ||
                     ClaimDoublings(hands) || MergeAPair(hands) || ChangePocket(hands) || OpenABag(hands) || BuyUpgrades(hands) ||
                     OpenChest(hands) || SwitchOnAutomatic(hands) || UseSkills(hands) || ChangeTab(hands) || Forge(hands) || BuyUpgrades(hands, true);
  return acted ? Turn::Acted : Turn::Waited;
}

namespace {

// Value per price of a row; a free one is worth taking first.
double Worth(const GreedyPolicy& player, const UpgradeRow& row) {
  const double price = row.row->_price;
  return price > 0.0 ? player.LevelValue(row.key) / price : player.LevelValue(row.key) * 1e300;
}

}  // namespace

const UpgradeRow* GreedyPolicy::Best(Hands& hands, UpgradeCurrency currency) const {
  const UpgradeRow* best = nullptr;
  for (const UpgradeRow& row : hands.UpgradeRows()) {
    if (row.row->Currency() != currency || !Available(row)) continue;
    if (!best || Worth(*this, row) > Worth(*this, *best)) best = &row;
  }
  return best;
}

UpgradeChoice GreedyPolicy::ChooseUpgrade(Hands& hands, bool adverts) {
  if (adverts) {
    // A free level for an advert: of the best row that offers one and that the coins do not reach.
    const UpgradeRow* best = nullptr;
    for (const UpgradeRow& row : hands.UpgradeRows()) {
      if (!adverts_ || !Available(row) || row.row->AdsNum() == 0 || CanPay(hands, row)) continue;
      if (!best || Worth(*this, row) > Worth(*this, *best)) best = &row;
    }
    return {best, best != nullptr};
  }
  return Policy::ChooseUpgrade(hands, false);
}

const UpgradeRow* GreedyPolicy::Pick(Hands& hands, UpgradeCurrency currency) {
  const UpgradeRow* best = Best(hands, currency);
  return best && CanPay(hands, *best) ? best : nullptr;
}

bool GreedyPolicy::UseSkills(Hands& hands) {
  GameManager& gm = hands.Manager();
  const bool room = gm.HasRoom(ClampKind(gm._curTap));
  const bool fighting = hands.Fight().CurrentMonster() != nullptr;
  const std::array<bool, 4> helps = {fighting, fighting, room && gm.CurMakeNum() == 0, room && !gm._anvilSkill};
  for (size_t i = 0; i < kSkills.size(); ++i) {
    GameObject* button = hands.Find(kSkills[i]);
    auto* cooldown = button ? button->GetComponent<SkillOnOff>() : nullptr;
    if (!helps[i] || !cooldown) continue;
    if (cooldown->Ready() && PressAndWatch(hands, *button)) return true;
    // Cooling down: its overlay offers the refill for an advert.
    GameObject* cool = button->Find("Cool");
    if (adverts_ && cool && hands.CanPress(*cool) && refills_.Due(hands.Game().GetEngine().FrameCount(), SHOPPING_FRAMES) &&
        PressAndWatch(hands, *cool)) {
      AnswerPopups(hands);
      return true;
    }
  }
  return false;
}

bool GreedyPolicy::EnterDungeon(Hands& hands) {
  StageManager& stages = hands.Stages();
  if (hands.Fight()._special || !stages._todaySpecial) return false;
  if (hands.Category(KIND_PET)._maxMakeTearLevel < stages._unlockPtLv) return false;
  if (!dungeonRetry_.Due(hands.Game().GetEngine().FrameCount(), RETRY_FRAMES)) return false;
  if (!OpenMap(hands)) return false;
  if (PressAndWatch(hands, "DungeonBtn") && !PressAndWatch(hands, "DungeonEnterBtn")) {
    PressAndWatch(hands, "DungeonStartBtn");
  }
  for (int tries = 0; tries < 3 && AnswerPopups(hands); ++tries) {
  }
  ClosePanel(hands);
  return true;
}

}  // namespace anvil
