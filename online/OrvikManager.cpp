/*
 * Runs the player's cloud save and load over the local save file and the backend client. The load
 * event fills the identity fields and starts backend access; each request here then goes through
 * PrepareRequest, sets its reply delegate and is sent, in that order. A save collects its payload
 * through OrvikSaveEvent. A load has two stages: the fetched text waits in _fetchedRecord while
 * the player looks at its summary, and ConfirmLoad then writes it to disk through OrvikLoadEvent,
 * seals the store, takes over the restored identity and empties the postbox.
 */
#include "online/OrvikManager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "board/GameManager.h"
#include "board/ParentComponent.h"
#include "persistence/SaveLoadData.h"
#include "platform/Animator.h"
#include "platform/Clipboard.h"
#include "platform/DateTimeText.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ParseNumber.h"
#include "platform/SocialLogin.h"
#include "platform/UiText.h"
#include "ui/PopUpManager.h"
#include "upgrades/WarriorUpgrade_OffAddCoin.h"

namespace anvil {

using PlayORVIK::ResultDictionary;
using PlayORVIK::ResultType;
using PlayORVIK::StatusOf;

void OrvikManager::OnCreate() {
  if (GameObject* parent = gameObject().Parent()) {
    // References already set are kept; the hub fills only the null ones, and without a hub they
    // stay null.
    if (auto* hub = parent->GetComponent<ParentComponent>()) {
      if (!_popUpManager) _popUpManager = hub->_popUpManager;
      if (!_gameManager) _gameManager = hub->_gameManager;
      if (!_shopManager) _shopManager = hub->_shopManager;
      if (!_adManager) _adManager = hub->_adManager;
    }
  }
  if (!_playORVIK) _playORVIK = gameObject().GetComponent<PlayORVIK::Plugin>();
  if (!_playORVIKHandler) _playORVIKHandler = gameObject().GetComponent<PlayORVIK::EventHandler>();
}

void OrvikManager::OnEnable() {
  SaveLoadData::LoadEventManager.Add(this, [this](const SaveData& data) { Load(data); });
}

void OrvikManager::Load(const SaveData& data) {
  _loadData = data;
  if (auto uuid = data.GetString("UUID")) {
    gameUUID = *uuid;
    if (_uuidText) _uuidText->SetText(*uuid);
  }
  if (auto nickname = data.GetString("NickName")) gameNickname = *nickname;
  if (auto social = data.GetString("StID")) userID = *social;
  if (auto lang = data.GetInt("LangNum")) _langNum = *lang;
  // Applied after the tags, so the test identity replaces what the save file gave before
  // StartAccess sends it.
  if (_test) {
    userID = _testUserID;
    gameUUID = _testUUID;
    gameNickname = _testNickname;
  }
  Init();
  StartAccess();
}

void OrvikManager::Init() {
  // The offline earnings' first step: without it a game started on a save with no exit time (a new
  // player) never offered offline earnings until it was closed and started again. The shop checks the VIP
  // stork in its own load.
  if (_offAddCoin) _offAddCoin->NewsPopUpEnd();
}

void OrvikManager::ShowWaiting(GameObject* popup, const char* name, bool show) {
  if (show && _popUpManager) _popUpManager->Record(name);
  if (popup) popup->SetActive(show);
}

void OrvikManager::FailReply(const ResultDictionary& dic, int otherwise) {
  if (_popUpManager) _popUpManager->FailPopUp(StatusOf(dic) == ResultType::INTERNET ? 1 : otherwise);
}

bool OrvikManager::PrepareRequest() {
  // Some callers, such as CouponCheck and ForumThread, show the loading popup before this check
  // and simply return on false, so a refusal has to take it down here.
  if (!gameUUID || !gameNickname || !_playORVIK) {
    if (_popUpManager) {
      _popUpManager->ShowLoadingPopUp(false);
      _popUpManager->FailPopUp(4);
    }
    return false;
  }
  // Handed over again for each request, because a cloud load can change the id and nickname while
  // the game runs.
  _playORVIK->SetInfo(*gameUUID, *gameNickname, versionCode);
  return true;
}

// Without a login service, or when already signed in, `then` runs before this method returns;
// otherwise it is passed on to the sign-in.
void OrvikManager::EnsureSignedIn(std::function<void(bool)> then) {
  auto* login = GetEngine().Service<ISocialLogin>();
  if (!login) {
    then(false);
    return;
  }
  if (login->IsSignedIn()) {
    then(true);
    return;
  }
  login->SignIn(this, std::move(then));
}

void OrvikManager::StorageSave() {
  if (!gameUUID || !gameNickname) {
    if (_popUpManager) _popUpManager->FailPopUp(4);
    return;
  }
  // No sign-in is started here. Without a signed-in login the key stays as it was, for example the
  // "StID" that Load read.
  if (auto* login = GetEngine().Service<ISocialLogin>(); login && login->IsSignedIn()) {
    userID = login->Profile().userId;
  }
  StorageSaveCheck();
}

void OrvikManager::StorageSaveCheck() {
  if (_popUpManager) ShowWaiting(_popUpManager->_savePopUp, "CloudSavePopUp", true);
  if (!PrepareRequest()) {
    if (_popUpManager) ShowWaiting(_popUpManager->_savePopUp, "CloudSavePopUp", false);
    return;
  }
  // Must come before JsonSave, which reads the save file: the end-time tags travel in the payload
  // only if they are written by then.
  if (_saveLoadData) _saveLoadData->EndTimeSave();
  const std::string payload = JsonSave();
  _playORVIKHandler->OnStorageDelegate = [this](const ResultDictionary& dic) { OnStorageSave(dic); };
  _playORVIK->StorageSave(userID, payload, false);
}

void OrvikManager::OnStorageSave(const ResultDictionary& dic) {
  if (_popUpManager) ShowWaiting(_popUpManager->_savePopUp, "CloudSavePopUp", false);
  if (StatusOf(dic) == ResultType::SUCCESS) {
    if (_popUpManager) _popUpManager->SaveLoadSuccess(true);
    return;
  }
  FailReply(dic, 4);
}

void OrvikManager::StorageLoad() {
  // A record fetched earlier but never confirmed is dropped, so ConfirmLoad cannot apply it once a
  // new load has begun.
  _fetchedRecord.reset();
  // Only an open popup is closed: a trigger given to a closed one would wait, and close the load-success
  // popup the moment it opens.
  if (_popUpManager && _popUpManager->_saveLoadPopUp && _popUpManager->_saveLoadPopUp->ActiveSelf()) {
    if (auto* animator = _popUpManager->_saveLoadPopUp->GetComponent<Animator>()) animator->SetTrigger("Close");
  }
  if (_test) {
    StorageLoadCheck();
    return;
  }
  EnsureSignedIn([this](bool signedIn) {
    if (!signedIn) {
      if (_popUpManager) _popUpManager->FailPopUp(5);
      return;
    }
    if (!gameUUID || !gameNickname) {
      if (_popUpManager) _popUpManager->FailPopUp(4);
      return;
    }
    // The record is looked up under the account signed in now, not under the "StID" read at start.
    if (auto* login = GetEngine().Service<ISocialLogin>()) userID = login->Profile().userId;
    StorageLoadCheck();
  });
}

void OrvikManager::StorageLoadCheck() {
  if (_popUpManager) ShowWaiting(_popUpManager->_loadPopUp, "CloudLoadPopUp", true);
  if (!PrepareRequest()) {
    if (_popUpManager) ShowWaiting(_popUpManager->_loadPopUp, "CloudLoadPopUp", false);
    return;
  }
  _playORVIKHandler->OnStorageDelegate = [this](const ResultDictionary& dic) { OnStorageLoad(dic); };
  _playORVIK->StorageLoad(userID);
}

void OrvikManager::OnStorageLoad(const ResultDictionary& dic) {
  if (StatusOf(dic) == ResultType::SUCCESS) {
    auto value = dic.find("value");
    // Only a record that reads as a payload is offered; anything else ends as a failure and leaves the
    // local file as it was.
    std::optional<CloudDictionary> record;
    if (value != dic.end() && value->is_string()) record = ParsePayload(value->get<std::string>());
    if (record) {
      // Nothing is replaced yet: the player sees what the record holds and answers once more.
      _fetchedRecord = value->get<std::string>();
      if (_popUpManager) {
        ShowWaiting(_popUpManager->_loadPopUp, "CloudLoadPopUp", false);
        _popUpManager->LoadConfirmPopUp(Summarize(*record));
      }
      return;
    }
    Log::Warning("the cloud record holds no payload the game can read; nothing was loaded");
  }
  if (_popUpManager) ShowWaiting(_popUpManager->_loadPopUp, "CloudLoadPopUp", false);
  // A successful reply whose record cannot be read also ends here; its status is not INTERNET, so
  // it shows 4.
  FailReply(dic, 4);
}

void OrvikManager::ConfirmLoad() {
  if (!_fetchedRecord) return;
  const std::string data = std::move(*_fetchedRecord);
  // The text is taken out before it is applied, so a second press finds no record and returns at
  // the top.
  _fetchedRecord.reset();
  if (_popUpManager && _popUpManager->_saveLoadPopUp && _popUpManager->_saveLoadPopUp->ActiveSelf()) {
    if (auto* animator = _popUpManager->_saveLoadPopUp->GetComponent<Animator>()) animator->SetTrigger("Close");
  }
  if (_popUpManager) ShowWaiting(_popUpManager->_loadPopUp, "CloudLoadPopUp", true);
  if (!StorageLoadCheck(data)) {
    if (_popUpManager) {
      ShowWaiting(_popUpManager->_loadPopUp, "CloudLoadPopUp", false);
      _popUpManager->FailPopUp(4);
    }
    return;
  }
  // The loaded game is on disk; the game still running writes nothing over it until the next start.
  if (auto* store = GetEngine().Service<SaveFileStore>()) {
    if (const IoStatus s = store->Seal(); !s.ok()) Log::Warning("the loaded save was not written: " + s.message);
  }
  // The postbox emptied is the loaded game's own.
  TakeRestoredIdentity();
  PostboxClear();
}

CloudRecordSummary OrvikManager::Summarize(const CloudDictionary& record) {
  CloudRecordSummary summary;
  summary.coins = GameManager::CloudAmount(record, "Coin", GameManager::EXACT_COIN_KEY, record.count("NewNum") > 0);
  auto whole = [&record](const char* key) {
    auto it = record.find(key);
    return it == record.end() ? std::nullopt : ParseNumber<int>(it->second);
  };
  // Missing, unreadable or too small values count as 1: "0" gives max(0, 1) = 1, and "7" stays 7.
  summary.chapter = std::max(whole("CurCp").value_or(1), 1);
  summary.stage = std::max(whole("CurSg").value_or(1), 1);
  if (auto et = record.find("ET"); et != record.end()) {
    if (auto time = ParseDateTimeText(et->second)) {
      // The first 16 characters reach the minutes: YYYY-MM-DDTHH:MM. Index 10 is the T, which
      // becomes a space. Without a readable "ET", savedAt keeps its default.
      std::string text = FormatIso8601(*time).substr(0, 16);
      text[10] = ' ';
      summary.savedAt = text;
    }
  }
  return summary;
}

void OrvikManager::TakeRestoredIdentity() {
  auto* store = GetEngine().Service<SaveFileStore>();
  if (_test || !store) return;
  // Read back from the store that StorageLoadCheck has just filled; when it holds no id, the
  // running one stays.
  if (auto uuid = store->ReadString(_saveFileName + "UUID")) {
    // The stored access token is bound to the game id it was given for: another id asks for its own.
    if (uuid != gameUUID && _playORVIK) _playORVIK->ForgetAccessToken();
    gameUUID = *uuid;
    if (_uuidText) _uuidText->SetText(*uuid);
  }
  if (auto nickname = store->ReadString(_saveFileName + "NickName")) gameNickname = *nickname;
}

bool OrvikManager::StorageLoadCheck(const std::string& data) {
  auto dic = ParsePayload(data);
  if (!dic) {
    Log::Warning("a cloud payload that is not a JSON object of texts was refused");
    return false;
  }
  auto* store = GetEngine().Service<SaveFileStore>();
  if (!store) return false;
  // The old save goes before the new tags are written, so a tag the payload lacks does not carry
  // over. The parse and the store check stand above because they can still refuse the load.
  if (_saveLoadData) {
    _saveLoadData->DeleteAll();
  } else if (const IoStatus s = store->Clear("Save.txt"); !s.ok()) {
    Log::Warning(s.message);
  }
  auto write = [this, store](const std::string& tag, SaveValue value) {
    // With the default file name, the tag "UUID" is written to "Save.txt?tag=UUID". A failed write
    // is logged and the restore goes on.
    if (const IoStatus s = store->Write(_saveFileName + tag, std::move(value)); !s.ok()) Log::Warning(s.message);
  };
  if (auto it = dic->find("UUID"); it != dic->end()) write("UUID", it->second);
  if (auto it = dic->find("NickName"); it != dic->end()) write("NickName", it->second);
  // These three tags get fixed values here, whatever the payload holds.
  write("ScPro", 3);
  write("PFir", true);
  write("GDRP", true);
  // The handlers write their keys before the flush below, so that one flush covers the whole
  // restored game.
  OrvikLoadEvent.Raise(*dic);
  if (const IoStatus s = store->Flush(); !s.ok()) Log::Warning("the restored save was not written: " + s.message);
  return true;
}

void OrvikManager::PostboxClear() {
  if (!PrepareRequest()) {
    // ConfirmLoad left the load popup up for the reply to hide; with no request sent there is no
    // reply, so it is hidden here.
    if (_popUpManager) ShowWaiting(_popUpManager->_loadPopUp, "CloudLoadPopUp", false);
    return;
  }
  _playORVIKHandler->OnPostboxDelegate = [this](const ResultDictionary& dic) { OnPostboxClear(dic); };
  _playORVIK->PostboxClear();
}

void OrvikManager::OnPostboxClear(const ResultDictionary& dic) {
  if (_popUpManager) ShowWaiting(_popUpManager->_loadPopUp, "CloudLoadPopUp", false);
  // The payload is already in place; a postbox that could not be emptied is logged and the load stands.
  if (StatusOf(dic) != ResultType::SUCCESS) {
    Log::Warning("the postbox was not emptied after the cloud load (status " +
                 std::to_string(static_cast<int>(StatusOf(dic))) + ")");
  }
  if (_popUpManager) _popUpManager->SaveLoadSuccess(false);
}

std::string OrvikManager::JsonSave() {
  SaveData data;
  if (auto* store = GetEngine().Service<SaveFileStore>()) {
    LoadResult loaded = store->Load("Save.txt");
    if (loaded.status == LoadStatus::Damaged) {
      Log::Warning("the cloud payload is built without the damaged save file (" + loaded.reason + ")");
    }
    data = std::move(loaded.data);
  }
  CloudDictionary dic;
  // The identity comes from the fields in use, not from the file, so in test mode the payload
  // carries the test id.
  dic["UUID"] = gameUUID.value_or("");
  dic["NickName"] = gameNickname.value_or("");
  OrvikSaveEvent.Raise(data, dic);
  // Compact text with non-ASCII characters kept. Invalid UTF-8 is replaced instead of making dump
  // throw.
  return nlohmann::json(dic).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<CloudDictionary> OrvikManager::ParsePayload(const std::string& data) {
  // With exceptions off, bad text gives a discarded value. One member that is not a text refuses
  // the whole payload: {"Coin":"5"} is read, {"Coin":5} is not, and {} gives an empty dictionary.
  nlohmann::json parsed = nlohmann::json::parse(data, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  CloudDictionary dic;
  for (auto& [key, value] : parsed.items()) {
    if (!value.is_string()) return std::nullopt;
    dic[key] = value.get<std::string>();
  }
  return dic;
}

bool OrvikManager::JsonLoad(const std::string& data) {
  // Unlike ConfirmLoad, this neither seals the store nor changes the identity fields or the
  // postbox.
  if (!StorageLoadCheck(data)) return false;
  if (_popUpManager) _popUpManager->SaveLoadSuccess(false);
  return true;
}

void OrvikManager::CopyId() {
  if (auto* clipboard = GetEngine().Service<IClipboard>()) clipboard->SetText(gameUUID.value_or(""));
  if (_popUpManager) {
    _popUpManager->Record("CopyIdPopUp");
    if (GameObject* note = _popUpManager->_copyIdPopUpAni) {
      note->SetActive(true);
      if (auto* animator = note->GetComponent<Animator>()) animator->SetTrigger("Caution");
    }
  }
}

}  // namespace anvil
