/*
 * Moves play between chapters, boss results and the dungeon by changing the Generator's state and
 * then starting a clip on the stage-change animator. Jumps and dungeon moves go through
 * StageChange; StageSuccess and StageBack fire their own clips. The Generator's `_special` flag
 * marks a dungeon visit, and it must be switched before the forge speed is recomputed and the
 * stage changed, since both follow it. A visit is tracked by an entry time, an exit time and the
 * seconds left, which Load, Save and the dungeon buttons share. Failed saves are logged and play
 * goes on with the values in memory.
 */
#include "combat/StageManager.h"

#include <algorithm>
#include <cmath>

#include "board/BigNumber.h"
#include "board/BigNumberText.h"
#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "board/MainPanels.h"
#include "board/ParentComponent.h"
#include "combat/BossTimer.h"
#include "combat/DungenTimer.h"
#include "combat/Generator.h"
#include "online/CloudValues.h"
#include "online/OrvikManager.h"
#include "online/RankingManager.h"
#include "persistence/SaveLoadData.h"
#include "platform/Animator.h"
#include "platform/Clock.h"
#include "platform/DateTimeText.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/ParseNumber.h"
#include "platform/SpriteRenderer.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "ui/PopUpManager.h"
#include "ui/TimerText.h"
#include "upgrades/WarriorUpgrade.h"

namespace anvil {
namespace {




}  // namespace

void StageManager::OnCreate() {
  if (GameObject* parent = gameObject().Parent()) {
    if (auto* hub = parent->GetComponent<ParentComponent>()) {
      _gameManager = hub->_gameManager;
      _generator = hub->_generator;
      _popUpManager = hub->_popUpManager;
      _adManager = hub->_adManager;
    }
    if (!_bigNumber) _bigNumber = parent->GetComponent<BigNumber>();
  }
}

// Time-load and resume share one Load, so time away is charged to a dungeon visit in the same way
// in both cases. The language handler's id is kept because OnDisable needs it to unsubscribe; 0
// means there is no subscription.
void StageManager::OnEnable() {
  BossTimer::StageBack.Add(this, [this] { StageBack(); });
  SaveLoadData::TimeSaveEvent.Add(this, [this] { Save(); });
  SaveLoadData::TimeLoadEvent.Add(this, [this](const SaveData& data, float away) { Load(data, away); });
  SaveLoadData::PauseOnLoadEvent.Add(this, [this](const SaveData& data, float away) { Load(data, away); });
  OrvikManager::OrvikSaveEvent.Add(this, [this](const SaveData& data, CloudDictionary& dic) { OrvikSave(data, dic); });
  OrvikManager::OrvikLoadEvent.Add(this, [this](const CloudDictionary& dic) { OrvikLoad(dic); });
  // A language chosen in the options renames the chapter over the stage label at once.
  if (auto* texts = GetEngine().Service<Localization>()) languageHandler_ = texts->LanguageChanged().Add(this, [this] { ShowChapterName(); });
}

void StageManager::OnDisable() {
  if (auto* texts = GetEngine().Service<Localization>(); texts && languageHandler_) texts->LanguageChanged().Remove(languageHandler_);
  languageHandler_ = 0;
}

// Writes one value at once under the save file name plus its tag. A missing store drops the write
// silently, while a failed write is only logged, so callers can't tell whether the value reached
// the disk.
void StageManager::SaveTag(const std::string& tag, SaveValue value) {
  auto* store = GetEngine().Service<SaveFileStore>();
  if (!store) return;
  const IoStatus status = store->Write(_saveFileName + tag, std::move(value));
  if (!status.ok()) Log::Warning("saving tag " + tag + " failed: " + status.message);
}

std::string StageManager::NowText() const {
  auto* clock = GetEngine().Service<IClock>();
  return FormatDateTimeText(clock ? clock->Now() : DateTime{});
}

// Gives 0 without a clock or when the text is not a date, so an unreadable exit time costs the
// visit nothing and an unreadable entry time does not bring back the free entry. The result is
// negative when the clock stands before the stored time.
double StageManager::SecondsSince(const std::string& text) const {
  auto* clock = GetEngine().Service<IClock>();
  const std::optional<DateTime> then = ParseDateTimeText(text);
  if (!clock || !then) return 0.0;
  return clock->Now().SecondsSince(*then);
}

// An equipment that is not wired up counts as tier 1, not 0, so it still passes an unlock
// threshold of 1.
int StageManager::BestTier(int kind) const {
  const EquipWeapon* equip = IsKind(kind) ? _equipWeapon[kind] : nullptr;
  return equip ? equip->_maxMakeTearLevel : 1;
}

void StageManager::RecomputeForge() {
  if (_gameManager) _gameManager->MakeSpeedCalculate();
}

void StageManager::ShowDungeonClock(bool shown) {
  if (_dungenTimer) _dungenTimer->gameObject().SetActive(shown);
}

void StageManager::StageSuccess() {
  // The win counts once, whatever interrupts the clip that shows it: a stage change or a save applies it.
  if (_generator) _generator->StageWon();
  if (_stageChangeAni) {
    _stageChangeAni->gameObject().SetActive(true);
    _stageChangeAni->SetTrigger("SuccessRegen");
  }
  // Counted even when no ranking manager is set, so this number alone does not prove that a score
  // was sent.
  ++_rankingRecords;
  if (RankingManager* ranking = _rankingManager) {
    // The record counts the stage just won; the own rank is asked for once the record is in.
    ranking->RankingMyRecord([ranking] { ranking->CheckMyRankingScore(); });
  }
  Log::Debug("ranking: stage " + std::to_string(_generator ? _generator->_curStage : 0) + " cleared");
}

void StageManager::StageBack() {
  if (_popUpManager) _popUpManager->CautionPopUp(CAUTION_STAGE_LOST);
  if (_stageChangeAni) {
    _stageChangeAni->gameObject().SetActive(true);
    _stageChangeAni->SetTrigger("FailRegen");
  }
}

// ApplyWin runs first, so that a win whose clip was interrupted is settled before the monster
// count is checked and the new clip starts.
void StageManager::StageChange() {
  if (_generator) _generator->ApplyWin();
  if (_bossBar && _bossBar->ActiveSelf()) _bossBar->SetActive(false);
  if (_generator) _generator->CheckMonsterCount();
  if (_stageChangeAni) {
    _stageChangeAni->gameObject().SetActive(true);
    _stageChangeAni->SetTrigger("ChangeRegen");
  }
}

// Chapter 3 looks up "chapter.name.3" and falls back to entry 2 of the built-in table. Numbers
// outside the range take the first or last chapter's name, so the index is always valid.
std::string StageManager::ChapterName(int chapter) const {
  const int c = std::clamp(chapter, 1, CHAPTER_COUNT);
  const std::string key = "chapter.name." + std::to_string(c);
  if (auto* texts = GetEngine().Service<Localization>(); texts && texts->HasKey(key)) return texts->Get(key);
  return _chapterNameText[static_cast<size_t>(c - 1)];
}

void StageManager::ShowChapterName() {
  if (!_generator || !_chapterText) return;
  const int chapter = std::clamp(_generator->_curChapter, 1, CHAPTER_COUNT);
  auto* texts = GetEngine().Service<Localization>();
  _chapterText->SetText(_generator->_special ? (texts ? texts->Get("map.dungeon") : std::string("Dungeon"))
                                             : std::to_string(chapter) + ". " + ChapterName(chapter));
}

// Each call also moves the time of day one step, so a second call for the same stage would skip a
// step. A language change therefore calls only ShowChapterName. For a dungeon entry, this is also
// where the dungeon clock is switched on.
void StageManager::ChangeStageBackground() {
  if (_generator && _stageText) {
    // The second figure is the monster being fought, not the kills: stage 12 with 3 kills reads
    // "12-4".
    _stageText->SetText(std::to_string(_generator->_curStage) + "-" + std::to_string(_generator->_curMonKillCount + 1));
  }
  ShowChapterName();
  // Both fires go out first, because the branches below only light them: the first in the dungeon
  // and in chapter 1 except at time 0, the second in chapter 6.
  for (GameObject* fire : _fires) SetActiveIf(fire, false);
  const int day = std::clamp(_dayTime, 0, 2);
  if (_generator && _generator->_special) {
    for (SpriteRenderer* tile : _bgFront) {
      if (tile) tile->SetSprite(_specialBgFrontImages);
    }
    if (_bgBack) _bgBack->SetSprite(_specialBgBackImages[day]);
    SetActiveIf(_specialBgUp, true);
    SetActiveIf(_fires[0], true);
    ShowDungeonClock(true);
  } else {
    SetActiveIf(_specialBgUp, false);
    const int chapter = _generator ? std::clamp(_generator->_curChapter, 1, CHAPTER_COUNT) : 1;
    for (SpriteRenderer* tile : _bgFront) {
      if (tile) tile->SetSprite(_chapBgFrontImages[chapter - 1][day]);
    }
    if (_bgBack) _bgBack->SetSprite(_chapBgBackImages[chapter - 1][day]);
    if (chapter == 1 && day != 0) SetActiveIf(_fires[0], true);
    if (chapter == 6) SetActiveIf(_fires[1], true);
  }
  // The step shown is the one stored before the call. Starting from 2, successive calls show 2, 0,
  // 1, 2.
  _dayTime = day + 1 > 2 ? 0 : day + 1;
}

// The same tier threshold applies to each worn kind separately, so one strong piece can't make up
// for a weak one: with a threshold of 10, best tiers of 12, 10 and 9 keep the chapter locked. The
// warrior level must pass as well, and it counts as 0 without a warrior upgrade.
bool StageManager::ChapterUnlocked(int k) const {
  if (k < 1 || k > CHAPTER_COUNT) return false;
  const int level = _warriorUpgrade ? _warriorUpgrade->_curLevel : 0;
  // The worn kinds: every kind before the pets.
  for (int kind = 0; kind < KIND_PET; ++kind) {
    if (BestTier(kind) < _unlockWpLv[k - 1]) return false;
  }
  return level >= _unlockWarriorLv[k - 1];
}

// `_chapNum` is the highest chapter already announced and serves the badge and marks. Entry itself
// is decided by ChapterUnlocked when a chapter is clicked. With `_chapNum` at 1, chapter 2 is
// tested and its mark is at index 1.
void StageManager::CheckMapLevel() {
  if (_chapNum >= CHAPTER_COUNT) return;
  if (!ChapterUnlocked(_chapNum + 1)) return;
  ++_chapNum;
  if (_gameManager) _gameManager->SetBadge(BADGE_MAP, true);
  SetActiveIf(_chapMark[_chapNum - 1], true);
  SaveTag("ChapNum", _chapNum);
}

void StageManager::CheckPetMapLevel() {
  // Exactly at the unlock tier: the badge is news once, not at every later pet tier.
  if (BestTier(KIND_PET) != _unlockPtLv) return;
  if (_gameManager) _gameManager->SetBadge(BADGE_MAP, true);
  SetActiveIf(_specialMark, true);
}

// The map badge is shared by the chapter marks and the dungeon mark, so it goes out only when none
// is lit. Callers must hide their own mark before calling this.
void StageManager::CheckMark() {
  bool any = _specialMark && _specialMark->ActiveSelf();
  for (GameObject* mark : _chapMark) any = any || (mark && mark->ActiveSelf());
  if (!any && _gameManager) _gameManager->SetBadge(BADGE_MAP, false);
}

void StageManager::ClickChapterBtn(int chapNum) {
  if (chapNum < 1 || chapNum > CHAPTER_COUNT) {
    Log::Warning("chapter button " + std::to_string(chapNum) + " is outside 1.." + std::to_string(CHAPTER_COUNT) +
                 "; ignored");
    return;
  }
  GameObject* mark = _chapMark[chapNum - 1];
  if (mark && mark->ActiveSelf()) {
    mark->SetActive(false);
    CheckMark();
  }
  const bool unlocked = ChapterUnlocked(chapNum);
  // Only an unlocked chapter becomes the target of ClickStart; a click on a locked one leaves the
  // earlier choice as it was.
  if (unlocked) _clickChapNum = chapNum;
  if (!_popUpManager) return;
  const size_t i = static_cast<size_t>(chapNum - 1);
  _popUpManager->StagePopUp(unlocked, chapNum, ChapterName(chapNum), _chapterImage[i]);
  if (unlocked) return;
  PopUpManager& p = *_popUpManager;
  // The first three boxes repeat one tier because the chapter asks the same of each worn kind; the
  // fourth box holds the warrior level.
  for (size_t t = 0; t < 3; ++t) {
    if (p._stageLockBoxText[t]) p._stageLockBoxText[t]->SetText(std::to_string(_unlockWpLv[i]));
  }
  if (p._stageLockBoxText[3]) p._stageLockBoxText[3]->SetText(std::to_string(_unlockWarriorLv[i]));
  const std::array<const std::string*, 3> images = {&_unlockWpImage[i], &_unlockSdImage[i], &_unlockHmImage[i]};
  for (size_t t = 0; t < 3; ++t) {
    if (p._stageUnLockBoxImage[t]) p._stageUnLockBoxImage[t]->SetSprite(*images[t]);
  }
}

// The exit time is stamped because the visit keeps running down outside: ClickDungenBtn later
// takes the time since this stamp off the seconds left. The flag is cleared before the forge speed
// is recomputed, so the new speed is the one outside the dungeon.
void StageManager::LeaveDungeon() {
  _specialOutTime = NowText();
  SaveTag("SpOutT", _specialOutTime);
  ShowDungeonClock(false);
  if (_generator) _generator->_special = false;
  RecomputeForge();
}

// Choosing the current chapter does nothing, except from inside the dungeon, where it is the way
// back to that chapter.
void StageManager::ClickStart() {
  if (!_generator || _clickChapNum < 1 || _clickChapNum > CHAPTER_COUNT) return;
  // A win still showing belongs to the chapter being left.
  _generator->ApplyWin();
  if (_generator->_special) {
    LeaveDungeon();
  } else if (_clickChapNum == _generator->_curChapter) {
    return;
  }
  std::vector<int>& best = _generator->_chapterMaxStage;
  // 0 marks a chapter not yet played. `best` is a reference, so the 1 is written into the
  // Generator's own table and the chapter starts at stage 1; otherwise play resumes at the stored
  // stage with that chapter's stored kill count.
  if (best[_clickChapNum - 1] == 0) best[_clickChapNum - 1] = 1;
  _generator->_curChapter = _clickChapNum;
  _generator->_curStage = best[_clickChapNum - 1];
  _generator->_curMonKillCount = _generator->_chapterMonCount[_clickChapNum - 1];
  _generator->CalculTotal();
  StageChange();
}

// The checks run in order of precedence: the pet tier first, then a running visit or a free entry,
// and only then the time left from an earlier visit. This only opens a popup; ClickStartDungen
// does the entering.
void StageManager::ClickDungenBtn() {
  if (_specialMark && _specialMark->ActiveSelf()) {
    _specialMark->SetActive(false);
    CheckMark();
  }
  if (BestTier(KIND_PET) < _unlockPtLv) {
    if (_popUpManager) _popUpManager->SpecialStagePopUp(DUNGEON_LOCKED, _reEnterTime);
    return;
  }
  if ((_generator && _generator->_special) || _todaySpecial) {
    if (_popUpManager) _popUpManager->SpecialStagePopUp(DUNGEON_OPEN, _reEnterTime);
    return;
  }
  if (_specialRemainTime <= 0.0f) {
    NoEnterDungen();
    return;
  }
  // Leaving with 400 seconds and pressing 90 seconds later gives 310. A second press 30 seconds
  // after that gives 280, because the stamp was moved to the first press.
  const float left = _specialRemainTime - static_cast<float>(SecondsSince(_specialOutTime));
  if (left <= 0.0f) {
    _specialRemainTime = 0.0f;
    NoEnterDungen();
    return;
  }
  // The time outside is counted once: from now on it drains from this press, not again from the exit.
  _specialRemainTime = left;
  _specialOutTime = NowText();
  SaveTag("SpRT", _specialRemainTime);
  SaveTag("SpOutT", _specialOutTime);
  if (_popUpManager) _popUpManager->SpecialStagePopUp(DUNGEON_OPEN, _reEnterTime);
}

void StageManager::NoEnterDungen() {
  // Held within the text's span before the cast: a clock far from the entry time does not fit an int.
  // Kept as designed: the text counts down seven hours while the free entry returns after six, so the
  // popup may still show an hour when the dungeon is open again.
  const float minutes = std::clamp(std::nearbyint(static_cast<float>(SecondsSince(_specialEnterTime) / 60.0)), 0.0f,
                                   static_cast<float>(REENTRY_TEXT_MINUTES));
  // An entry 50 minutes ago leaves 370 minutes to show; an entry time that can't be read counts as
  // just now and shows the full 420.
  const int r = REENTRY_TEXT_MINUTES - static_cast<int>(minutes);
  _reEnterTime = MinutesSecondsText(r) + " (Min)";
  if (_popUpManager) _popUpManager->SpecialStagePopUp(DUNGEON_CLOSED, _reEnterTime);
}

// Only a free entry stamps the entry time and refills the clock. A bought or resumed visit uses
// the seconds already set and keeps the old stamp, so it does not push back the next free entry.
void StageManager::ClickStartDungen() {
  if (!_generator || _generator->_special) return;
  if (_todaySpecial) {
    _specialEnterTime = NowText();
    SaveTag("SpEnT", _specialEnterTime);
    _specialRemainTime = _specialTime;
  }
  _todaySpecial = false;
  _generator->_special = true;
  RecomputeForge();
  StageChange();
}

// Diamonds are taken before anything is granted, and a failed payment leads to the shop with the
// visit unchanged. The full time must be set before ClickStartDungen, which does not refill it for
// a bought visit.
void StageManager::PassCheck() {
  if (!_gameManager) return;
  if (!_gameManager->SpendDiamond(PASS_PRICE)) {
    if (_popUpManager) _popUpManager->CautionPopUp(CAUTION_NOT_ENOUGH_DIAMONDS);
    _gameManager->ClickMainBtn(PANEL_SHOP);
    return;
  }
  _gameManager->SaveDiamond();
  _specialRemainTime = _specialTime;
  ClickStartDungen();
}

// The time is zeroed at once, but `_special` stays set until the routine has waited, so the
// dungeon and its forge speed last until the message has had its moment.
void StageManager::EndDungen() {
  ShowDungeonClock(false);
  _specialRemainTime = 0.0f;
  if (_popUpManager) _popUpManager->CautionPopUp(CAUTION_DUNGEON_OVER);
  StartRoutine(EndDungenRoutine());
}

Routine StageManager::EndDungenRoutine() {
  co_await Wait(waitTime);
  _specialOutTime = NowText();
  SaveTag("SpOutT", _specialOutTime);
  // Hidden again because a background change during the wait would have switched the clock back on
  // while `_special` was still set.
  ShowDungeonClock(false);
  if (_generator) _generator->_special = false;
  RecomputeForge();
  StageChange();
  SaveTag("SpRT", 0.0f);
}

void StageManager::Load(const SaveData& saveData, float time) {
  if (auto chapters = saveData.GetInt("ChapNum")) {
    if (*chapters < 0 || *chapters > CHAPTER_COUNT) Log::Warning("tag ChapNum is outside 0..8; clamped");
    _chapNum = std::clamp(*chapters, 0, CHAPTER_COUNT);
  }
  auto entered = saveData.GetString("SpEnT");
  // Without an entry time the dungeon has never been entered, so the defaults stay, including the
  // free entry.
  if (!entered) return;
  _specialEnterTime = *entered;
  if (SecondsSince(_specialEnterTime) > FREE_ENTRY_HOURS * 3600.0) {
    _todaySpecial = true;
    _specialRemainTime = _specialTime;
    _specialOutTime = "NULL";
    return;
  }
  _todaySpecial = false;
  if (auto remain = saveData.GetFloat("SpRT")) {
    // A damaged time (not a number or endless) becomes a visit's length and one below 0 none, so it
    // never sticks or reaches the save as it came.
    _specialRemainTime = std::isfinite(*remain) ? std::max(*remain, 0.0f) : _specialTime;
    // Not-a-number compares unequal to everything, so that case is logged too, just like a
    // negative time raised to 0.
    if (_specialRemainTime != *remain) Log::Warning("saved dungeon time " + std::to_string(*remain) + " taken as " + std::to_string(_specialRemainTime));
  }
  if (auto out = saveData.GetString("SpOutT")) _specialOutTime = *out;
  // Outside the dungeon the time away is not taken off here, because ClickDungenBtn charges it
  // from the exit stamp; doing both would count it twice.
  if (!_generator || !_generator->_special) return;
  // With 200 seconds left, 150 away leave 50 and the visit goes on, while 250 away end it here
  // without the caution or the wait of EndDungen.
  if (_specialRemainTime - time > 0.0f) {
    _specialRemainTime -= time;
    // Switched off and on so that a clock already showing is activated afresh with the shortened
    // time.
    ShowDungeonClock(false);
    ShowDungeonClock(true);
  } else {
    _specialRemainTime = 0.0f;
    _generator->_special = false;
    RecomputeForge();
    ShowDungeonClock(false);
    StageChange();
  }
}

// Inside the dungeon the current time is written as the exit time, so a session that ends there
// still has a point to count from. The member is left alone, since the player has not left yet.
void StageManager::Save() {
  SaveTag("SpRT", _specialRemainTime);
  SaveTag("SpOutT", _generator && _generator->_special ? NowText() : _specialOutTime);
}

// A tag missing from the save is left out of the cloud data, so defaults are not uploaded as
// progress. The values come from memory and may be newer than the saved ones.
void StageManager::OrvikSave(const SaveData& saveData, CloudDictionary& dic) {
  if (saveData.Exists("ChapNum")) dic["ChapNum"] = std::to_string(_chapNum);
  if (saveData.Exists("SpEnT")) dic["SpEnT"] = _specialEnterTime;
  if (saveData.Exists("SpOutT")) dic["SpOutT"] = _specialOutTime;
  if (saveData.Exists("SpRT")) dic["SpRT"] = CloudFloatText(_specialRemainTime);
}

// Writes the tags to the save without touching the members; they take effect when Load next reads
// them. Range checks are left to Load: a chapter number of 12 is stored as it came and clamped
// there. Unreadable numbers keep the local value.
void StageManager::OrvikLoad(const CloudDictionary& dic) {
  if (auto it = dic.find("ChapNum"); it != dic.end()) {
    if (auto value = ParseNumber<int>(it->second)) {
      SaveTag("ChapNum", *value);
    } else {
      Log::Warning("cloud key ChapNum is not a whole number; kept the local value");
    }
  }
  if (auto it = dic.find("SpEnT"); it != dic.end()) SaveTag("SpEnT", it->second);
  if (auto it = dic.find("SpOutT"); it != dic.end()) SaveTag("SpOutT", it->second.empty() ? "NULL" : it->second);
  if (auto it = dic.find("SpRT"); it != dic.end()) {
    if (auto value = ParseNumber<float>(it->second); value && std::isfinite(*value)) {
      SaveTag("SpRT", *value);
    } else {
      Log::Warning("cloud key SpRT is not a number; kept the local value");
    }
  }
}

}  // namespace anvil
