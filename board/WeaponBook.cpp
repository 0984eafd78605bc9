/*
 * Runs one page of the collection book: which entries are visible, which rewards wait, and how
 * that survives a restart. BookNewItem opens an entry and marks its reward as waiting;
 * ClickRewardBtn remembers the chosen entry, and CheckMark or CheckMarkQuick later collects it.
 * The state in _rewardState is saved as a count followed by the indexes of the waiting rewards.
 * The cloud handlers copy those same keys between the save and the cloud dictionary without
 * touching the live page, so Load has to run afterwards for cloud values to show.
 */
#include "board/WeaponBook.h"

#include "board/EquipWeapon.h"
#include "board/FxObjPool.h"
#include "board/GameManager.h"
#include "board/ParentComponent.h"
#include "board/PlayFirst.h"
#include "online/OrvikManager.h"
#include "persistence/SaveLoadData.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ParseNumber.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "ui/PopUpManager.h"

namespace anvil {
namespace {
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};
// Caps the loops whose length comes from a saved or cloud count, so that a damaged value cannot
// keep them running for long.
constexpr int kMaxWaiting = 1000;
}  // namespace

void WeaponBook::OnCreate() {
  // The scene's root object carries the hub of references.
  GameObject* root = &gameObject();
  while (root->Parent()) root = root->Parent();
  if (auto* hub = root->GetComponentInChildren<ParentComponent>(true)) {
    _popUpManager = hub->_popUpManager;
    _gameManager = hub->_gameManager;
  }
}

void WeaponBook::OnEnable() {
  SaveLoadData::TimeSaveEvent.Add(this, [this] { Save(); });
  SaveLoadData::LoadEventManager.Add(this, [this](const SaveData& data) { Load(data); });
  OrvikManager::OrvikSaveEvent.Add(this, [this](const SaveData& data, CloudDictionary& dic) { OrvikSave(data, dic); });
  OrvikManager::OrvikLoadEvent.Add(this, [this](const CloudDictionary& dic) { OrvikLoad(dic); });
}

void WeaponBook::SaveTag(const std::string& tag, SaveValue value) {
  if (auto* store = GetEngine().Service<SaveFileStore>()) {
    if (const IoStatus s = store->Write(_saveFileName + tag, std::move(value)); !s.ok()) Log::Warning(s.message);
  }
}

// A reached entry is white and can be pressed; one not yet reached is a black shape that cannot.
// The lists may be shorter than the index, so each access is checked on its own.
void WeaponBook::ShowEntry(int index, bool reached) {
  if (index < 0) return;
  const size_t i = static_cast<size_t>(index);
  if (i < _hideBox.size() && _hideBox[i]) _hideBox[i]->SetActive(false);
  if (i < _image.size() && _image[i]) {
    _image[i]->SetColor(reached ? kWhite : kBlack);
    if (auto* button = _image[i]->gameObject().GetComponent<Button>()) button->SetInteractable(reached);
  }
}

void WeaponBook::ShowBadges(bool shown) {
  if (_bookMark) _bookMark->SetActive(shown);
  if (_btnMark) _btnMark->SetActive(shown);
}

// `level` counts from 1 here: 2 is the first merged tier, which ends the first-play guide.
void WeaponBook::CheckAchieve(int level) {
  if (_review) return;
  if (level == 2 && _playFirst) _playFirst->MakeWeaponFinish();
}

// `level` counts from 0. With level 4 of 30, entry 4 opens with its reward and entry 5 appears in
// black; at level 29 no next entry is shown.
void WeaponBook::BookNewItem(int level, int maxLevel) {
  if (level < 0 || level >= EntryCount()) {
    Log::Warning("book entry " + std::to_string(level) + " does not exist");
    return;
  }
  CheckAchieve(level + 1);
  ShowEntry(level, true);
  if (static_cast<size_t>(level) < _reward.size() && _reward[static_cast<size_t>(level)]) {
    _reward[static_cast<size_t>(level)]->SetActive(true);
  }
  _rewardState[static_cast<size_t>(level)] = REWARD_WAITING;
  if (level + 1 != maxLevel && level + 1 < EntryCount()) ShowEntry(level + 1, false);
  ShowBadges(true);
}

void WeaponBook::ClickRewardBtn(int num) {
  if (_popUpManager) _popUpManager->ShowBookRewardPop(_bookNum);
  _nowNum = num;
}

void WeaponBook::ClickBookBtn(int num) {
  if (!_popUpManager || num < 1 || num > EntryCount()) return;
  const std::string sprite = static_cast<size_t>(num - 1) < _image.size() && _image[static_cast<size_t>(num - 1)]
                                 ? _image[static_cast<size_t>(num - 1)]->Sprite()
                                 : "";
  const std::string name = _equipWeapon && num - 1 < static_cast<int>(_equipWeapon->_objectsName.size())
                               ? _equipWeapon->_objectsName[static_cast<size_t>(num - 1)]
                               : "";
  _popUpManager->BookPopUp(sprite, name, num);
}

// Works on the entry ClickRewardBtn stored, counted from 1, so 3 means index 2.
void WeaponBook::Collect(double diamond, bool effect) {
  if (_nowNum < 1 || _nowNum > EntryCount()) return;
  const size_t i = static_cast<size_t>(_nowNum - 1);
  if (_rewardState[i] != REWARD_WAITING) return;  // a reward is taken once
  if (i < _reward.size() && _reward[i]) {
    _reward[i]->SetActive(false);
    if (effect && _fxObjPool) _fxObjPool->ShowFx(_reward[i]->Parent());
  }
  // Set before Save, which writes the rewards still waiting and so drops this one.
  _rewardState[i] = REWARD_COLLECTED;
  // Turned off first, then on again if the loop below finds another waiting reward.
  ShowBadges(false);
  // The diamonds are saved at once; the rewards still waiting go with them in the same frame, so a crash
  // right after collecting cannot pay this reward again.
  if (_gameManager) _gameManager->GrantDiamond(diamond);
  Save();
  const int reached = _equipWeapon ? _equipWeapon->_maxMakeTearLevel : EntryCount();
  for (int j = 0; j < reached && j < EntryCount(); ++j) {
    if (_rewardState[static_cast<size_t>(j)] == REWARD_WAITING) {
      ShowBadges(true);
      break;
    }
  }
}

void WeaponBook::CheckMark(double diamond) { Collect(diamond, true); }
void WeaponBook::CheckMarkQuick(double diamond) { Collect(diamond, false); }

// Packs the waiting entries: 1 and 4 waiting give the count 2, then suffix 0 holds 1 and suffix 1
// holds 4. Keys of a longer earlier list are left in place, but Load stops at the count.
void WeaponBook::Save() {
  booklist.clear();
  const int reached = _equipWeapon ? _equipWeapon->_maxMakeTearLevel : 0;
  for (int i = 0; i < reached && i < EntryCount(); ++i) {
    if (_rewardState[static_cast<size_t>(i)] == REWARD_WAITING) booklist.push_back(i);
  }
  SaveTag(_countSaveName, static_cast<int>(booklist.size()));
  for (size_t j = 0; j < booklist.size(); ++j) SaveTag(_saveName + std::to_string(j), booklist[j]);
}

void WeaponBook::Load(const SaveData& data) {
  const int reached = _equipWeapon ? _equipWeapon->_maxMakeTearLevel : 1;
  // With 3 tiers reached, entries 0 to 2 are white and entry 3 is the black one to come.
  for (int i = 0; i < reached && i < EntryCount(); ++i) ShowEntry(i, true);
  if (reached != EntryCount() && reached < EntryCount()) ShowEntry(reached, false);
  if (auto count = data.GetInt(_countSaveName); count && *count > 0) {
    ShowBadges(true);
    for (int j = 0; j < std::min(*count, kMaxWaiting); ++j) {
      auto index = data.GetInt(_saveName + std::to_string(j));
      if (!index || *index < 0 || *index >= EntryCount()) {
        Log::Warning("saved book reward " + std::to_string(j) + " of page " + std::to_string(_bookNum) + " is not an entry");
        // One bad index is skipped and the rest still load.
        continue;
      }
      if (static_cast<size_t>(*index) < _reward.size() && _reward[static_cast<size_t>(*index)]) {
        _reward[static_cast<size_t>(*index)]->SetActive(true);
      }
      _rewardState[static_cast<size_t>(*index)] = REWARD_WAITING;
    }
  }
  if (data.Exists("Review")) _review = true;
}

void WeaponBook::OrvikSave(const SaveData& data, CloudDictionary& dic) {
  auto count = data.GetInt(_countSaveName);
  if (!count) return;
  dic[_countSaveName] = std::to_string(*count);
  for (int j = 0; j < std::min(*count, kMaxWaiting); ++j) {
    if (auto index = data.GetInt(_saveName + std::to_string(j))) dic[_saveName + std::to_string(j)] = std::to_string(*index);
  }
}

// A missing or unreadable count ends the restore before anything is written, so the local list
// stays as it was.
void WeaponBook::OrvikLoad(const CloudDictionary& dic) {
  auto it = dic.find(_countSaveName);
  if (it == dic.end()) return;
  auto count = ParseNumber<int>(it->second);
  if (!count) return;
  SaveTag(_countSaveName, *count);
  for (int j = 0; j < std::min(*count, kMaxWaiting); ++j) {
    auto entry = dic.find(_saveName + std::to_string(j));
    if (entry == dic.end()) continue;
    if (auto index = ParseNumber<int>(entry->second)) SaveTag(_saveName + std::to_string(j), *index);
  }
}

}  // namespace anvil
