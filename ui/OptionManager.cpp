/*
 * Keeps the options panel, its scene objects and the save tags in step. A player's choice changes
 * a field, updates the objects and is written at once through SaveTag, while Load brings the tags
 * back into the same fields. The cloud handlers work on saved data instead: one copies tags into
 * the dictionary, the other writes them back to the store without touching the fields. The switch
 * flags mean "off", so false is the state with sound or notifications on.
 */
#include "ui/OptionManager.h"

#include <cmath>

#include "BuildSettings.h"
#include "board/GameManager.h"
#include "board/ParentComponent.h"
#include "board/WeaponBook.h"
#include "combat/StageManager.h"
#include "online/OrvikManager.h"
#include "persistence/SaveLoadData.h"
#include "platform/AddressOpener.h"
#include "platform/Clock.h"
#include "platform/DateTimeText.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/LocalNotifier.h"
#include "platform/Log.h"
#include "platform/UiImage.h"
#include "ui/DiamondReward.h"
#include "ui/Languages.h"

namespace anvil {

void OptionManager::OnCreate() {
  if (GameObject* parent = gameObject().Parent()) {
    if (auto* hub = parent->GetComponent<ParentComponent>()) {
      // References set in the scene win; the parent's hub fills only those still null.
      if (!_gameManager) _gameManager = hub->_gameManager;
      if (!_stageManager) _stageManager = hub->_stageManager;
      for (size_t i = 0; i < _weaponBook.size(); ++i) {
        if (!_weaponBook[i]) _weaponBook[i] = hub->_weaponBook[i];
      }
    }
  }
}

void OptionManager::OnEnable() {
  SaveLoadData::LoadEventManager.Add(this, [this](const SaveData& data) { Load(data); });
  OrvikManager::OrvikSaveEvent.Add(this, [this](const SaveData& data, CloudDictionary& dic) { OrvikSave(data, dic); });
  OrvikManager::OrvikLoadEvent.Add(this, [this](const CloudDictionary& dic) { OrvikLoad(dic); });
}

void OptionManager::OnStart() {
  for (GameObject* icon : _aosIcons) SetActiveIf(icon, true);
  // Applies the flags even when the save held no switch tags, so the objects match the defaults
  // too.
  for (int i = 0; i < 3; ++i) SetFx(i);
}

void OptionManager::SaveTag(const std::string& tag, SaveValue value) {
  auto* store = GetEngine().Service<SaveFileStore>();
  if (!store) return;
  // The tag is appended to the file name, as in "Save.txt?tag=LangNum". A failed write is only
  // logged, and the field keeps its new value for this session.
  if (const IoStatus s = store->Write(_saveFileName + tag, std::move(value)); !s.ok()) {
    Log::Warning("saving tag " + tag + " failed: " + s.message);
  }
}

void OptionManager::SetOnOff(int num) {
  if (num < 0 || num >= static_cast<int>(_xBtnOn.size())) return;
  // The saved value is the off flag: from the default false, the first press stores true, which
  // Load reads back as switched off.
  _xBtnOn[static_cast<size_t>(num)] = !_xBtnOn[static_cast<size_t>(num)];
  SetFx(num);
  SaveTag("OnOffBtn" + std::to_string(num), _xBtnOn[static_cast<size_t>(num)]);
}

void OptionManager::SetFx(int num) {
  if (num < 0 || num >= static_cast<int>(_xBtnOn.size())) return;
  const bool off = _xBtnOn[static_cast<size_t>(num)];
  // Only switches 0 and 1 have an object to silence. Switch 2 has just its mark, and its flag is
  // read at quit.
  if (num < 2) SetActiveIf(_music[static_cast<size_t>(num)], !off);
  SetActiveIf(_xBtn[static_cast<size_t>(num)], off);
}

void OptionManager::SetOnAlram() {
  _xBtnOn[2] = false;
  SetFx(2);
  SaveTag("OnOffBtn2", false);
}

void OptionManager::CheckFirstVisit(int num) {
  if (num < 0 || num >= static_cast<int>(_firstVisit.size()) || !_firstVisit[static_cast<size_t>(num)]) return;
  // Cleared before paying, so a second call for the same page returns at the check above. The
  // saved tag keeps it cleared after a restart.
  _firstVisit[static_cast<size_t>(num)] = false;
  SetActiveIf(_visitReward[static_cast<size_t>(num)], false);
  if (_gameManager) PayDiamonds(*_gameManager, FIRST_VISIT_DIAMONDS, 3);
  SaveTag("Vs" + std::to_string(num), true);
}

// Marks and saves the choice but does not change the language of the shown texts; the intro reads
// "LangNum" at the next start. Load also comes through here, so an invalid saved number such as 99
// is rewritten as 0.
void OptionManager::LanguageOnOff(int num) {
  if (!IsLanguageNumber(num)) {
    Log::Warning("language " + std::to_string(num) + " does not exist; English is marked");
    num = LANGUAGE_ENGLISH;
  }
  _langNum = num;
  for (size_t i = 0; i < _languageBtnColor.size(); ++i) {
    // The selected button takes colour 1, the others colour 0.
    if (_languageBtnColor[i]) _languageBtnColor[i]->SetColor(_onOffColor[static_cast<int>(i) == num ? 1 : 0]);
  }
  SetActiveIf(_promiseKor, num == 1);
  SaveTag("LangNum", num);
}

void OptionManager::ClickReviewBtn(bool liked) {
  // Must be set before SaveReview, which reads it to decide on the thanks.
  like = liked;
  SaveReview();
}

void OptionManager::SaveReview() {
  // Saved for either answer, so a dislike counts as reviewed too.
  SaveTag("Review", true);
  for (WeaponBook* book : _weaponBook) {
    if (book) book->MarkReviewed();
  }
  SetActiveIf(_reviewTalk[0], false);
  if (like) SetActiveIf(_reviewTalk[1], true);
}

void OptionManager::RequestReview() {
  if (auto* opener = GetEngine().Service<IAddressOpener>()) opener->Open(settings::GAME_STORE_URL);
}

void OptionManager::SetOption() {
  for (size_t i = 0; i < _optionPanel.size(); ++i) {
    if (_optionPanel[i]) _optionPanel[i]->SetActive(i == 2);
  }
}

void OptionManager::QuitGameSetNotification() {
  if (_xBtnOn[2]) return;
  auto* notifier = GetEngine().Service<LocalNotifier>();
  if (!notifier) return;
  // Clears what an earlier quit scheduled, so notifications do not pile up and the times count
  // from this quit.
  notifier->CancelAll();
  notifier->Schedule(DAILY_NOTIFICATION_MINUTES, _title, _message);
  // The daily notification is already scheduled here, so an empty or unreadable entry time, or no
  // clock, costs only the dungeon one.
  if (!_stageManager || _stageManager->_specialEnterTime.empty()) return;
  const std::optional<DateTime> entered = ParseDateTimeText(_stageManager->_specialEnterTime);
  auto* clock = GetEngine().Service<IClock>();
  if (!entered || !clock) return;
  // Whole minutes, halves to the even neighbour, as the dungeon counts them.
  const double d = std::nearbyint(clock->Now().SecondsSince(*entered) / 60.0);
  // An entry 100.5 minutes ago rounds to 100 and leaves 320 minutes to wait. From 420 rounded
  // minutes on nothing is left, and no notification is scheduled.
  if (DUNGEON_NOTIFICATION_MINUTES - d > 0) notifier->Schedule(DUNGEON_NOTIFICATION_MINUTES - d, _title, _spMessage);
}

void OptionManager::Load(const SaveData& data) {
  for (size_t i = 0; i < _xBtnOn.size(); ++i) {
    // A missing tag leaves the switch as it was.
    if (auto on = data.GetBool("OnOffBtn" + std::to_string(i))) {
      _xBtnOn[i] = *on;
      SetFx(static_cast<int>(i));
    }
  }
  for (size_t i = 0; i < _firstVisit.size(); ++i) {
    // The tag's presence alone marks the page as visited; its value is not read.
    if (data.Exists("Vs" + std::to_string(i))) {
      _firstVisit[i] = false;
      SetActiveIf(_visitReward[i], false);
    }
  }
  if (auto number = data.GetInt("LangNum")) LanguageOnOff(*number);
}

void OptionManager::OrvikSave(const SaveData& data, CloudDictionary& dic) {
  // Read from the save data, not from _langNum, so the cloud gets what was stored. A language 3
  // travels as the text "3".
  if (auto number = data.GetInt("LangNum")) dic["LangNum"] = std::to_string(*number);
  if (data.Exists("Review")) dic["Review"] = "1";
  for (size_t i = 0; i < _firstVisit.size(); ++i) {
    const std::string tag = "Vs" + std::to_string(i);
    if (data.Exists(tag)) dic[tag] = "1";
  }
}

void OptionManager::OrvikLoad(const CloudDictionary& dic) {
  if (auto it = dic.find("LangNum"); it != dic.end()) {
    try {
      // std::stoi throws on text without a leading number or too large for an int. Catching it
      // here lets the remaining keys still be restored.
      SaveTag("LangNum", std::stoi(it->second));
    } catch (const std::exception&) {
      Log::Warning("the cloud language \"" + it->second + "\" is not a number; ignored");
    }
  }
  if (dic.count("Review")) SaveTag("Review", true);
  for (size_t i = 0; i < _firstVisit.size(); ++i) {
    const std::string tag = "Vs" + std::to_string(i);
    // A key missing from the dictionary leaves the local tag alone, so a cloud load can add a
    // visited page but never make a claimed reward available again.
    if (dic.count(tag)) SaveTag(tag, true);
  }
}

}  // namespace anvil
