#include "persistence/SaveLoadData.h"

#include <cerrno>
#include <cmath>

#include "BuildSettings.h"
#include "board/ParentComponent.h"
#include "online/OrvikManager.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/DateTimeText.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "ui/OptionManager.h"
#include "ui/PopUpManager.h"

namespace anvil {
namespace {
constexpr const char* kSavePreference = "Save";

// Renames the backup that does not decrypt out of the way (logged), so no later write replaces it; false
// when it could not be moved.
bool KeepUnreadableBackupAside(SaveFileStore& store, const std::string& fileName, CryptoError error) {
  const KeepAsideResult kept = store.KeepAside(fileName);
  if (!kept.status.ok()) {
    Log::Error("the unreadable backup could not be kept aside: " + kept.status.message);
    return false;
  }
  Log::Warning(std::string("the backup cannot be read (") + std::string(CryptoErrorName(error)) +
               ", made with another password?): kept as " + kept.keptAs);
  return true;
}
}  // namespace

// The service is looked up at each call and may be null, in which case the callers go without
// saving.
SaveFileStore* SaveLoadData::Store() const { return GetEngine().Service<SaveFileStore>(); }
PreferenceStore* SaveLoadData::Preferences() const { return GetEngine().Service<PreferenceStore>(); }

// Without a parent that carries the hub both managers stay as they were, so later uses test them
// for null. A password set beforehand is kept.
void SaveLoadData::OnCreate() {
  if (GameObject* parent = gameObject().Parent()) {
    if (auto* hub = parent->GetComponent<ParentComponent>()) {
      _optionManager = hub->_optionManager;
      _popUpManager = hub->_popUpManager;
    }
  }
  if (_passWord.empty()) _passWord = settings::BACKUP_PASSWORD;
  _start = true;
}

void SaveLoadData::OnEnable() {
  OrvikManager::OrvikSaveEvent.Add(this, [this](const SaveData& data, CloudDictionary& dic) { OrvikSave(data, dic); });
  OrvikManager::OrvikLoadEvent.Add(this, [this](const CloudDictionary& dic) { OrvikLoad(dic); });
}

void SaveLoadData::OnStart() {
  SaveFileStore* store = Store();
  if (!store) {
    Log::Error("no save store: the game runs without saving");
    return;
  }
  LoadResult loaded = store->Load(_saveName);
  if (loaded.status == LoadStatus::Damaged) {
    // Never taken as empty: the damaged file is kept aside and the backup rebuilds the save.
    Log::Warning("the save file is damaged (" + loaded.reason + ")");
    const KeepAsideResult kept = store->KeepAside(_saveName);
    if (kept.status.ok()) {
      Log::Warning("the damaged save was kept as " + kept.keptAs);
    } else {
      Log::Error("the damaged save could not be kept aside: " + kept.status.message);
    }
    if (RestoreFromBackup()) return StartGame(ReloadRestored());
    Log::Warning("no usable backup: starting from an empty save");
    loaded = store->Load(_saveName);
  }
  SaveData data = std::move(loaded.data);

  if (PreferenceStore* prefs = Preferences(); prefs && prefs->HasKey(kSavePreference)) {
    const int value = prefs->GetInt(kSavePreference).value_or(0);
    if (value == 1) {
      // The request is cleared before the restore is tried, so a failed restore is not repeated at
      // the next start.
      if (const IoStatus s = prefs->SetInt(kSavePreference, 0); !s.ok()) Log::Warning(s.message);
      if (RestoreFromBackup()) return StartGame(ReloadRestored());
    } else {
      // With any other stored value the backup is used only if the save shows hardly any progress:
      // "MMTLv0" absent or 1 tries the backup, 2 or more keeps the loaded save.
      const auto best = data.GetInt("MMTLv0");
      if ((!best || *best < 2) && RestoreFromBackup()) return StartGame(ReloadRestored());
    }
  }
  StartGame(std::move(data));
}

SaveData SaveLoadData::ReloadRestored() {
  // The rebuilt file is the game from here on: this run loads it and saves again, as the next start would.
  _del = false;
  // Store() needs no null test here: this runs only after RestoreFromBackup returned true, which
  // takes a store.
  LoadResult loaded = Store()->Load(_saveName);
  if (!loaded.ok()) Log::Error("the rebuilt save cannot be read back (" + loaded.reason + ")");
  return std::move(loaded.data);
}

void SaveLoadData::StartGame(SaveData data) {
  _saveData = std::move(data);
  Load();
  // Started after Load, so the first periodic save comes when the load events have already been
  // raised.
  StartRoutine(PeriodicSave());
}

void SaveLoadData::Load() {
  LoadEventUpgrade.Raise(_saveData);
  LoadEventArtifact.Raise(_saveData);
  LoadEventEquip.Raise(_saveData);
  LoadEventManager.Raise(_saveData);
  if (_saveData.Exists("ET")) TimeLoadEvent.Raise(_saveData, TimeCalcul(_saveData));
  // Cleared only after the load events have run; from here on pause and quit may write.
  _start = false;
  // A stored count outside 0..35 restarts at 0, since SaveTime compares for equality with 35 and
  // would never meet it from 36 upwards.
  if (auto count = _saveData.GetInt("SNUM")) _savePopUpNum = (*count < REMINDER_EVERY && *count >= 0) ? *count : 0;
}

Routine SaveLoadData::PeriodicSave() {
  for (;;) {
    co_await Wait(saveTime);
    SaveTime();
    CoroutineSaveEvent.Raise();
    // What waited for the next rewrite (the stage progress) reaches the disk here too; a failure is told
    // by the end-of-frame hook, which retries.
    if (SaveFileStore* store = Store()) (void)store->Flush();
  }
}

void SaveLoadData::SaveTime() {
  // Counting from 0, 35 rounds raise the count to 35 and the 36th shows the popup, every 3 hours
  // of play at 300 s a round. The count is stored each time, so it carries on over a restart.
  if (_savePopUpNum == REMINDER_EVERY - 1) {
    _savePopUpNum = 0;
    if (_popUpManager) _popUpManager->LoadPopUp(3);
  } else {
    ++_savePopUpNum;
  }
  if (SaveFileStore* store = Store()) {
    if (const IoStatus s = store->Write(_saveTagName + "SNUM", _savePopUpNum); !s.ok()) Log::Warning(s.message);
  }
}

double SaveLoadData::SecondsAway(const SaveData& data) const {
  const auto text = data.GetString("ET");
  if (!text) return 0.0;
  const auto then = ParseDateTimeText(*text);
  if (!then) {
    Log::Warning("the stored exit time \"" + *text + "\" does not parse; counting 0 s away");
    return 0.0;
  }
  const IClock* clock = GetEngine().Service<IClock>();
  if (!clock) return 0.0;
  const double seconds = std::nearbyint(clock->Now().SecondsSince(*then));  // halves to even
  return seconds > 0.0 ? seconds : 0.0;
}

float SaveLoadData::TimeCalcul(const SaveData& data) const {
  const double seconds = SecondsAway(data);
  // 90,000 s away counts as 86,400. Whole seconds in this range fit a float exactly.
  return static_cast<float>(seconds > MAX_AWAY ? MAX_AWAY : seconds);
}

// Checks _del but not _start, so a caller must make sure the first load is done, as OnPause and
// OnQuit do. The events are raised even when the exit time could not be written.
void SaveLoadData::EndTimeSave() {
  if (_del) return;
  SaveFileStore* store = Store();
  const IClock* clock = GetEngine().Service<IClock>();
  if (store && clock) {
    if (const IoStatus s = store->Write(_saveTagName + "ET", FormatDateTimeText(clock->Now())); !s.ok()) {
      Log::Warning(s.message);
    }
  }
  TimeSaveEvent.Raise();
  CoroutineSaveEvent.Raise();
}

void SaveLoadData::OnPause(bool paused) {
  if (_del || _start) return;
  SaveFileStore* store = Store();
  if (paused) {
    EndTimeSave();
    // The app may never come back from the background: the state reaches the disk now.
    if (store) {
      if (const IoStatus s = store->Flush(); !s.ok()) Log::Warning("save on pause failed: " + s.message);
    }
    return;
  }
  if (!store || !store->Exists(_saveName)) return;
  LoadResult loaded = store->Load(_saveName);
  if (!loaded.ok()) {
    Log::Warning("the save could not be read back on resume (" + loaded.reason + "); keeping the state in play");
    return;
  }
  // The save in memory is replaced whole by the one read back, whose "ET" was written on pause, so
  // the time away covers the stay in the background.
  _saveData = std::move(loaded.data);
  PauseOnLoadEvent.Raise(_saveData, TimeCalcul(_saveData));
}

void SaveLoadData::OnQuit() {
  // Before the first load the components hold their initial values: writing them would wipe the save.
  if (_del || _start) return;
  EndTimeSave();
  if (_optionManager) _optionManager->QuitGameSetNotification();
  if (_saveData.Exists("Review")) {
    if (PreferenceStore* prefs = Preferences()) {
      // Storing 0 also makes the key exist, so the next start goes through the "MMTLv0" check in
      // OnStart.
      if (const IoStatus s = prefs->SetInt(kSavePreference, 0); !s.ok()) Log::Warning(s.message);
    }
  }
  WriteBackup();
  if (SaveFileStore* store = Store()) {
    if (const IoStatus s = store->Flush(); !s.ok()) Log::Warning("save on quit failed: " + s.message);
  }
}

void SaveLoadData::WriteBackup() {
  SaveFileStore* store = Store();
  if (!store || !_orvikManager) return;
  IoStatus readStatus;
  if (auto old = store->ReadBytes(_extraSaveFileName01, &readStatus)) {
    CryptoError oldError{};
    if (!Crypto::decrypt(*old, _passWord, &oldError)) {
      // Left where it is when it cannot be moved: an unreadable backup is never overwritten.
      if (!KeepUnreadableBackupAside(*store, _extraSaveFileName01, oldError)) return;
    }
  }
  const std::string payload = _orvikManager->JsonSave();
  CryptoError error{};
  auto bytes = Crypto::encrypt(payload, _passWord, SystemByteSource(), &error);
  if (!bytes) {
    Log::Error(std::string("the backup could not be encrypted: ") + std::string(CryptoErrorName(error)));
    return;
  }
  if (const IoStatus s = store->WriteBytes(_extraSaveFileName01, *bytes); !s.ok()) {
    Log::Warning("the backup could not be written: " + s.message);
  }
}

bool SaveLoadData::RestoreFromBackup() {
  SaveFileStore* store = Store();
  if (!store || !_orvikManager) return false;
  IoStatus status;
  auto bytes = store->ReadBytes(_extraSaveFileName01, &status);
  if (!bytes) {
    Log::Warning("no backup to restore from (" + status.message + ")");
    return false;
  }
  CryptoError error{};
  auto text = Crypto::decrypt(*bytes, _passWord, &error);
  if (!text) {
    KeepUnreadableBackupAside(*store, _extraSaveFileName01, error);
    return false;
  }
  if (!_orvikManager->JsonLoad(*text)) return false;
  Log::Info("the save was rebuilt from the backup");
  return true;
}

void SaveLoadData::DeleteAll() {
  _del = true;
  SaveFileStore* store = Store();
  if (!store) return;
  // The file is emptied in memory and never removed: the tags written next replace it in one atomic
  // rewrite, so a kill at any moment leaves the old game or the new one on disk.
  IoStatus s = store->Clear(_saveName);
  if (s.error == EBADMSG) {
    // A damaged file is kept for a look, never overwritten.
    if (const KeepAsideResult kept = store->KeepAside(_saveName); !kept.status.ok()) Log::Warning(kept.status.message);
    s = store->Clear(_saveName);
  }
  if (!s.ok()) Log::Warning(s.message);
}

void SaveLoadData::OrvikSave(const SaveData& data, CloudDictionary& dic) {
  if (auto et = data.GetString("ET")) dic["ET"] = *et;
}

// The time goes to the store and not into _saveData, so it counts from the next load on. A cloud
// save without "ET" leaves the stored time alone.
void SaveLoadData::OrvikLoad(const CloudDictionary& dic) {
  auto it = dic.find("ET");
  if (it == dic.end()) return;
  if (SaveFileStore* store = Store()) {
    if (const IoStatus s = store->Write(_saveTagName + "ET", it->second); !s.ok()) Log::Warning(s.message);
  }
}

}  // namespace anvil
