#pragma once
#include <array>
#include <string>
#include <vector>

#include "combat/CombatLimits.h"
#include "board/EquipKind.h"
#include "persistence/CloudDictionary.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/SaveFileStore.h"

namespace anvil {

class AdManager;
class Animator;
class BigNumber;
class DungenTimer;
class EquipWeapon;
class GameManager;
class GameObject;
class Generator;
class PopUpManager;
class SpriteRenderer;
class Text;
class WarriorUpgrade;

// The player's way through the eight chapters: chapter unlocks and jumps, the stage-change animation after
// a won or lost boss fight, the backgrounds with a three-step time of day, and the dungeon, a timed visit
// during which forging goes twice as fast.
class StageManager : public Component {
 public:
  // Hours after a free entry began until the next free entry.
  static constexpr double FREE_ENTRY_HOURS = 6.0;
  // Diamonds of a bought visit.
  static constexpr double PASS_PRICE = 100.0;
  // Minutes the closed-dungeon popup counts down from the last entry.
  static constexpr int REENTRY_TEXT_MINUTES = 420;

  StageManager() { SetPhases(0); }

  // Buttons: a chapter on the map, start in the chapter popup, the dungeon, enter it, buy a visit.
  void ClickChapterBtn(int chapNum);
  void ClickStart();
  void ClickDungenBtn();
  void ClickStartDungen();
  void PassCheck();
  // The boss was killed: the success animation, the ranking score.
  void StageSuccess();
  // The boss fight was lost: caution 4 and the failure animation.
  void StageBack();
  // A chapter jump or a dungeon entry or exit: the change animation with the monster withdrawn.
  void StageChange();
  // The stage text, the backgrounds of the chapter or the dungeon, the next time of day.
  void ChangeStageBackground();
  // A new highest equipment tier or warrior level may unlock the next chapter (one per call).
  virtual void CheckMapLevel();
  // A new highest pet tier may unlock the dungeon.
  virtual void CheckPetMapLevel();
  // True when chapter `k` (1..8) passes the unlock test.
  bool ChapterUnlocked(int k) const;
  // The dungeon is closed: the re-entry text popup.
  void NoEnterDungen();
  // The dungeon clock ran out.
  void EndDungen();
  // Time-load and resume: the dungeon clock and the free entry, `time` seconds away.
  void Load(const SaveData& saveData, float time);
  // Time-save and cloud handlers.
  void Save();
  void OrvikSave(const SaveData& saveData, CloudDictionary& dic);
  void OrvikLoad(const CloudDictionary& dic);

  BigNumber* _bigNumber = nullptr;
  GameManager* _gameManager = nullptr;
  Generator* _generator = nullptr;
  PopUpManager* _popUpManager = nullptr;
  AdManager* _adManager = nullptr;
  std::array<EquipWeapon*, KIND_COUNT> _equipWeapon{};
  WarriorUpgrade* _warriorUpgrade = nullptr;
  DungenTimer* _dungenTimer = nullptr;
  Animator* _stageChangeAni = nullptr;
  Text* _stageText = nullptr;
  // The chapter's number and name over the stage label, as the map names it ("Dungeon" inside it).
  Text* _chapterText = nullptr;
  int _dayTime = 2;
  std::array<GameObject*, 2> _fires{};
  std::string _specialBgFrontImages;
  std::array<std::string, 3> _specialBgBackImages{};
  std::string _specialEnterTime;
  bool _todaySpecial = true;
  float _specialTime = 600.0f;
  float _specialRemainTime = 0.0f;
  std::string _specialOutTime = "NULL";
  // Front and back sprites per chapter (index chapter − 1) and time of day.
  std::array<std::array<std::string, 3>, CHAPTER_COUNT> _chapBgFrontImages{};
  std::array<std::array<std::string, 3>, CHAPTER_COUNT> _chapBgBackImages{};
  GameObject* _specialBgUp = nullptr;
  std::vector<SpriteRenderer*> _bgFront;
  SpriteRenderer* _bgBack = nullptr;
  std::array<std::string, CHAPTER_COUNT> _chapterNameText{};
  // The name of chapter `chapter` (1-based) in the current language; the table's name when the language
  // table has none.
  std::string ChapterName(int chapter) const;
  std::array<int, CHAPTER_COUNT> _unlockWarriorLv{};
  std::array<int, CHAPTER_COUNT> _unlockWpLv{};
  int _unlockPtLv = 1;
  // The pieces a chapter asks for, shown in its locked popup.
  std::array<std::string, CHAPTER_COUNT> _unlockWpImage{};
  std::array<std::string, CHAPTER_COUNT> _unlockSdImage{};
  std::array<std::string, CHAPTER_COUNT> _unlockHmImage{};
  std::array<std::string, CHAPTER_COUNT> _chapterImage{};
  int _clickChapNum = 0;
  std::array<GameObject*, CHAPTER_COUNT> _chapMark{};
  GameObject* _specialMark = nullptr;
  GameObject* _bossBar = nullptr;
  int _chapNum = 1;
  // Stages cleared whose score went to the ranking.
  int _rankingRecords = 0;
  // Records the score of every cleared stage (scene).
  class RankingManager* _rankingManager = nullptr;
  // The re-entry text of the last closed-dungeon popup.
  std::string _reEnterTime;
  std::string _saveFileName = "Save.txt?tag=";
  float waitTime = 3.0f;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  // The chapter's number and name (or the dungeon) over the stage label, in the current language.
  void ShowChapterName();
  Event<>::HandlerId languageHandler_ = 0;
  Routine EndDungenRoutine();
  void LeaveDungeon();
  void RecomputeForge();
  void ShowDungeonClock(bool shown);
  void CheckMark();
  void SaveTag(const std::string& tag, SaveValue value);
  std::string NowText() const;
  double SecondsSince(const std::string& dateText) const;
  int BestTier(int kind) const;
};

}  // namespace anvil
