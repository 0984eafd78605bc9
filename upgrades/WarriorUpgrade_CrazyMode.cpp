/*
 * Drives skill rows whose level sets a cooldown, and supplies the purchase log tables of the two
 * modes. Level 0 means locked: CheckOpen lifts the row to level 1 without payment, and later
 * levels recompute the delay and pass it to the skill. The remaining cooldown is read from the
 * skill for saving and handed back to it on load, after the level is known.
 */
#include "upgrades/WarriorUpgrade_CrazyMode.h"

#include <cmath>
#include <string>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Localization.h"
#include "platform/UiText.h"
#include "upgrades/SkillOnOff.h"
#include "upgrades/UpgradeText.h"
#include "upgrades/WarriorUpgrade_Int.h"

namespace anvil {
namespace {

constexpr PurchaseLogEntry kCrazyModeLog[] = {{"WUp4", "violent_up"}};
constexpr PurchaseLogEntry kMagicModeLog[] = {
    {"WUp5", "Refresh_speed_up"}, {"WUp6", "lightning_r_up"}, {"WUp7", "Blacksmith_blessing"}};

}  // namespace

PurchaseLog WarriorUpgrade_CrazyMode::LogTable() const { return kCrazyModeLog; }
PurchaseLog WarriorUpgrade_MagicMode::LogTable() const { return kMagicModeLog; }

// Null when no switch is set or it is not a SkillOnOff, so callers check the result.
SkillOnOff* WarriorUpgrade_CrazyMode::Skill() const { return dynamic_cast<SkillOnOff*>(_autoMakeOnOff); }

void WarriorUpgrade_CrazyMode::PriceCalculate() { _price = GrowthPrice(_priceFloat, _curLevel); }

float WarriorUpgrade_CrazyMode::Delay(int level) const {
  // Level 1 gives the initial value itself. With 60 and a step of -2, level 4 gives 60 - 2 × 3 =
  // 54 seconds.
  return _initDataFloat + _calculNumFloat * static_cast<float>(level - 1);
}

std::string WarriorUpgrade_CrazyMode::FigureText(int level) const { return DecimalText(Delay(level), 1); }

void WarriorUpgrade_CrazyMode::CheckMaxLevel() {
  const bool locked = _curLevel == 0;
  SetActiveIf(_lockBtn, locked);
  if (locked && _lockText) {
    // If there is no localization service, the text is just the tier number. A translation without
    // {0} is shown unchanged.
    std::string line = "{0}";
    if (auto* texts = GetEngine().Service<Localization>()) line = texts->Get("upgrade.locked.tier");
    if (size_t at = line.find("{0}"); at != std::string::npos) line.replace(at, 3, std::to_string(_openTier));
    _lockText->SetText(line);
  }
  Upgrade_Auto::CheckMaxLevel();
}

void WarriorUpgrade_CrazyMode::Upgrade(bool) {
  SkillOnOff* skill = Skill();
  if (_timerBtn) _timerBtn->SetActive(_curLevel >= 1);
  if (!skill || _curLevel < 1) return;
  skill->SetDelay(Delay(_curLevel));
  // A shorter cooldown takes effect on the count under way.
  if (skill->CoolingDown() && skill->SecondsToReady() > skill->Delay()) skill->RestoreCooldown(skill->Delay());
}

// Does nothing on an open row, so a repeated call cannot reset its level or cooldown. Upgrade sets
// the level 1 delay before ReStart runs.
void WarriorUpgrade_CrazyMode::CheckOpen() {
  if (_curLevel >= 1) return;
  SetActiveIf(_lockBtn, false);
  _curLevel = 1;
  ShowLevel();
  CheckMaxLevel();
  Upgrade(false);
  RecolourAll();
  Save();
  if (SkillOnOff* skill = Skill()) skill->ReStart();
}

void WarriorUpgrade_CrazyMode::SetLevel(int level) {
  WarriorUpgrade::SetLevel(level);
  // Upgrade returns early at level 0 without touching the skill, so the restart is done here.
  if (_curLevel == 0) {
    if (SkillOnOff* skill = Skill()) skill->ReStart();
  }
}

float WarriorUpgrade_CrazyMode::SavedRemaining() const {
  const SkillOnOff* skill = Skill();
  return skill ? skill->SecondsToReady() : 0.0f;
}

void WarriorUpgrade_CrazyMode::TimeLoad(const SaveData& saveData, float) {
  SkillOnOff* skill = Skill();
  if (_curLevel < 1 || !skill) return;
  skill->SetDelay(Delay(_curLevel));
  // The cooldown comes back as saved; the time away does not shorten it.
  const auto saved = saveData.GetFloat(TimeKey());
  float seconds = saved ? *saved : 0.0f;
  // A NaN would pass through std::min, so it is replaced before the cap. A saved 500 with a delay
  // of 60 gives 60, and a missing or negative value gives 0.
  if (!std::isfinite(seconds) || seconds < 0.0f) seconds = 0.0f;
  skill->RestoreCooldown(std::min(seconds, skill->Delay()));
}

void WarriorUpgrade_CrazyMode::Load(const SaveData& saveData) {
  if (const auto level = SavedLevel(saveData)) _curLevel = *level;
  ShowLevel();
  CheckMaxLevel();
  // Unlike the base Load, this also runs when no level was saved, so the timer button is hidden on
  // a locked row.
  Upgrade(true);
  // Also here, so that a save without an exit time still keeps its cooldowns.
  TimeLoad(saveData, 0.0f);
}

}  // namespace anvil
