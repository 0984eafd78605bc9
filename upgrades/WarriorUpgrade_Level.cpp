/*
 * Keeps a warrior row's level together with its root, a count of claimed doublings. Buying raises
 * the level; once level / 25 exceeds the root, the bonus button appears and GetBonus claims one
 * root. Upgrade passes both numbers to the stat components, while Save, Load and the cloud methods
 * carry them as two separate keys. A root is checked against its level, so the level has to be set
 * first wherever both change.
 */
#include "upgrades/WarriorUpgrade_Level.h"

#include <algorithm>
#include <cmath>

#include "board/BigNumber.h"
#include "board/BigNumberText.h"
#include "combat/PlayerWpState.h"
#include "combat/StageManager.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "ui/SoundManager.h"
#include "upgrades/WarriorUpgrade_CrazyMode.h"

namespace anvil {
namespace {

constexpr PurchaseLogEntry kLvFastLog[] = {{"WUp1", "player_Awakening_up"}};
// The level row logs "player_up" itself, only after a bought level.
constexpr const char* kLevelUpEvent = "player_up";
constexpr const char* kLevelAtLoadEvent = "player_Lv_";
// Chapter unlock tests run after the pack and the designers' button.
constexpr int kGrantChapterTests = 4;

}  // namespace

PurchaseLog WarriorUpgrade_Level::LogTable() const { return {}; }

void WarriorUpgrade_Level::PriceCalculate() { _price = GrowthPrice(1.07, _curLevel); }

double WarriorUpgrade_Level::Power(int level, int root) const {
  // ldexp multiplies by 2^root: with `_calculNum` 1, level 50 and root 2 give 50 × 4 = 200.
  // Working in double leaves room for roots such as 80, far beyond any integer type.
  return std::ldexp(static_cast<double>(_calculNum) * level, root);
}

void WarriorUpgrade_Level::CheckMaxLevel() {
  const bool pending = ClaimPending();
  SetActiveIf(_bonusBtn, pending);
  const bool atMax = ShowPrice();
  auto text = [this](double v) {
    if (_unit == "%") return FormatPercent(v);
    return _bigNumber ? _bigNumber->ChangeBigNumber(v) : FormatBigNumber(v);
  };
  const double current = Power(_curLevel, _curRoot);
  double next = current;
  // While a root waits, the preview shows the doubling instead of the next level. With
  // `_calculNum` 1, level 50 and root 1, the row shows 100 and then 200, not 102.
  if (!atMax) next = pending ? Power(_curLevel, _curRoot + 1) : Power(_curLevel + 1, _curRoot);
  ShowFigures(text(current), text(next), atMax);
  _Level_num = _price;
}

void WarriorUpgrade_Level::RecomputeStats(bool roots) {
  for (PlayerWpState* stats : _playerWp) {
    if (!stats) continue;
    // Each component renews its root before its totals; keep this order. Empty places in the array
    // are skipped.
    if (roots) stats->RootValue();
    stats->TotalValue();
  }
}

void WarriorUpgrade_Level::ShowBar() {
  if (!_bonusProgressBar) return;
  // Only levels past the claimed roots count: level 30 with root 1 leaves 5, a fill of 0.2. With a
  // root unclaimed the value is 1 or more.
  const int into = _curRoot <= 0 ? _curLevel : _curLevel - LEVELS_PER_ROOT * _curRoot;
  _bonusProgressBar->SetFillAmount(static_cast<float>(into) * BAR_STEP);
}

void WarriorUpgrade_Level::Upgrade(bool load) {
  ShowBar();
  for (PlayerWpState* stats : _playerWp) {
    if (!stats) continue;
    stats->SetWarriorBonus(Slot(), static_cast<double>(_calculNum) * _curLevel);
    stats->SetRoot(Slot(), _curRoot);
  }
  // A load only stores the numbers in the components; the chapter test below runs in both cases.
  if (!load) RecomputeStats(true);
  if (_stageManager) _stageManager->CheckMapLevel();
}

void WarriorUpgrade_Level::OnLevelBought() {
  LogEvent(kLevelUpEvent, std::to_string(_curLevel));
}

// Empty on purpose for this row, which logs bought levels in OnLevelBought; the faster row calls
// the base version again.
void WarriorUpgrade_Level::LogAttempt(bool) {}

void WarriorUpgrade_Level::GetBonus(bool adTrue) {
  if (!adTrue || !ClaimPending()) return;
  PlayPurchaseEffect();
  if (_soundManager) _soundManager->PlaySound("popUp");
  // One call claims one root, however many are waiting. At level 75 with root 1 the root becomes
  // 2, and since 75 / 25 = 3 is still higher, CheckMaxLevel below shows the button again.
  _curRoot += 1;
  if (_bonusProgressBar) _bonusProgressBar->SetFillAmount(0.0f);
  SetActiveIf(_bonusBtn, false);
  Save();
  CheckMaxLevel();
  for (PlayerWpState* stats : _playerWp) {
    // The components hold their own copy of the root, so it must be set before they recompute.
    if (stats) stats->SetRoot(Slot(), _curRoot);
  }
  RecomputeStats(true);
}

void WarriorUpgrade_Level::HideBtsCheck(int num) {
  if (num < 0 || num >= static_cast<int>(_modes.size())) return;
  WarriorUpgrade_CrazyMode* mode = _modes[static_cast<size_t>(num)];
  // Only a row at level 0 is opened, so a skill already bought up keeps its level.
  if (mode && mode->_curLevel == 0) mode->CheckOpen();
}

void WarriorUpgrade_Level::Grant(int level, int root) {
  _curLevel = ClampLevel(level, "a grant");
  // ClampRoot reads `_curLevel`, so the level is assigned first. Nothing is saved here; the
  // callers do that.
  _curRoot = ClampRoot(root, "a grant");
  ShowLevel();
  CheckMaxLevel();
  Upgrade(false);
  if (_bonusProgressBar) _bonusProgressBar->SetFillAmount(0.0f);
  SetActiveIf(_bonusBtn, ClaimPending());
}

void WarriorUpgrade_Level::BuyShopPack() {
  // A row exactly at level 1200 is granted too, which brings a lower root up to 48. A higher row
  // keeps its level and root, but still gets the chapter tests and the save.
  if (_curLevel <= PACK_LEVEL) {
    Grant(PACK_LEVEL, PACK_ROOT);
    LogEvent(kLevelUpEvent, std::to_string(_curLevel));
  }
  for (int i = 0; i < kGrantChapterTests; ++i) {
    if (_stageManager) _stageManager->CheckMapLevel();
  }
  Save();
}

void WarriorUpgrade_Level::ClickWar() {
  if (_curLevel >= WAR_LEVEL) return;
  Grant(WAR_LEVEL, WAR_ROOT);
  for (int i = 0; i < kGrantChapterTests; ++i) {
    if (_stageManager) _stageManager->CheckMapLevel();
  }
  Save();
}

int WarriorUpgrade_Level::ClampRoot(int root, std::string_view from) const {
  // Integer division gives the highest root the level has earned: level 60 allows 0..2, so 3
  // becomes 2 and −1 becomes 0.
  const int top = _curLevel / LEVELS_PER_ROOT;
  if (root >= 0 && root <= top) return root;
  const int clamped = root < 0 ? 0 : top;
  Log::Warning("root " + std::to_string(root) + " of " + SaveKey() + " from " + std::string(from) +
               " is outside 0.." + std::to_string(top) + " for level " + std::to_string(_curLevel) + "; " +
               std::to_string(clamped) + " is used");
  return clamped;
}

void WarriorUpgrade_Level::Save() {
  WarriorUpgrade::Save();
  SaveTag(RootKey(), _curRoot);
}

void WarriorUpgrade_Level::Load(const SaveData& saveData) {
  if (const auto level = SavedLevel(saveData)) _curLevel = *level;
  // The root is read after the level because its limit depends on it. A save without the root key
  // leaves `_curRoot` as it is.
  if (const auto root = saveData.GetInt(RootKey())) _curRoot = ClampRoot(*root, "the save");
  ShowLevel();
  CheckMaxLevel();
  Upgrade(true);
  if (SaveKey() == "WUp0") LogEvent(std::string(kLevelAtLoadEvent) + std::to_string(_curLevel), "");
}

void WarriorUpgrade_Level::SetLevel(int level) {
  _curLevel = ClampLevel(level, "a driver");
  // The root is lowered when needed but never raised: from level 100 with root 4 down to level 40
  // it becomes 1. Going up leaves the new roots to be claimed.
  _curRoot = std::min(_curRoot, _curLevel / LEVELS_PER_ROOT);
  ShowLevel();
  CheckMaxLevel();
  Upgrade(false);
  RecolourAll();
  Save();
}

void WarriorUpgrade_Level::OrvikSave(const SaveData& saveData, CloudDictionary& dic) {
  // A row absent from the save is not sent; otherwise the values come from the live fields, not
  // from `saveData`.
  if (!saveData.Exists(SaveKey())) return;
  dic[SaveKey()] = std::to_string(_curLevel);
  dic[RootKey()] = std::to_string(_curRoot);
}

void WarriorUpgrade_Level::OrvikLoad(const CloudDictionary& dic) {
  const auto level = CloudLevel(dic, SaveKey());
  if (!level) return;
  // Cloud values go into the save tags only; the row's fields stay unchanged here, and Load is
  // what reads the tags.
  SaveTag(SaveKey(), *level);
  if (const auto root = CloudInt(dic, RootKey())) {
    // The limit comes from the cloud level, as `_curLevel` may still hold another one; ClampRoot
    // would use the wrong level.
    const int top = *level / LEVELS_PER_ROOT;
    const int kept = std::clamp(*root, 0, top);
    if (kept != *root) {
      Log::Warning("cloud root " + std::to_string(*root) + " of " + SaveKey() + " is outside 0.." +
                   std::to_string(top) + " for level " + std::to_string(*level) + "; " + std::to_string(kept) +
                   " is used");
    }
    SaveTag(RootKey(), kept);
  }
}

PurchaseLog WarriorUpgrade_LvFast::LogTable() const { return kLvFastLog; }

void WarriorUpgrade_LvFast::PriceCalculate() { _price = SmallDiamondPrice(_curLevel); }

void WarriorUpgrade_LvFast::Upgrade(bool load) {
  ShowBar();
  for (PlayerWpState* stats : _playerWp) {
    if (!stats) continue;
    stats->SetWarriorBonus(Slot(), static_cast<double>(_calculNum) * _curLevel);
    stats->SetRoot(Slot(), _curRoot);
    // Totals alone are renewed here, with no chapter test; a claimed root gets its RootValue
    // through GetBonus.
    if (!load) stats->TotalValue();
  }
}

void WarriorUpgrade_LvFast::Load(const SaveData& saveData) {
  if (const auto level = SavedLevel(saveData)) _curLevel = *level;
  if (const auto root = saveData.GetInt(RootKey())) _curRoot = ClampRoot(*root, "the save");
  ShowLevel();
  CheckMaxLevel();
  Upgrade(true);
}

}  // namespace anvil
