#pragma once
#include <string>

#include "persistence/CloudDictionary.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/SaveFileStore.h"

namespace anvil {

class OptionManager;
class OrvikManager;
class PopUpManager;
class PreferenceStore;

// The save hub: loads "Save.txt" once at the first frame, hands it to the game through its load events in
// a fixed order, decides when state is written (every 300 s, on pause, on quit), measures the time the
// player was away, and keeps the encrypted backup "ExtraSave01.txt" from which a lost save is rebuilt.
class SaveLoadData : public Component {
 public:
  SaveLoadData() { SetPhases(0); }
  // On pause, on quit and before a cloud save.
  static inline Event<> TimeSaveEvent;
  // Every 300 s and right after TimeSaveEvent.
  static inline Event<> CoroutineSaveEvent;
  // The load events at start, raised in this order.
  static inline Event<const SaveData&> LoadEventUpgrade;
  static inline Event<const SaveData&> LoadEventArtifact;
  static inline Event<const SaveData&> LoadEventEquip;
  static inline Event<const SaveData&> LoadEventManager;
  // At start, only when an exit time is stored: the save and the seconds away.
  static inline Event<const SaveData&, float> TimeLoadEvent;
  // When the app returns from the background: the save and the seconds away.
  static inline Event<const SaveData&, float> PauseOnLoadEvent;

  // The longest time away that counts, in seconds.
  static constexpr float MAX_AWAY = 86400.0f;
  // Periodic saves between two cloud-save reminders, counted 0..35.
  static constexpr int REMINDER_EVERY = 36;

  // Seconds since the stored exit time "ET", rounded halves to even, within 0..86,400; 0 without "ET" or
  // with one that does not parse.
  float TimeCalcul(const SaveData& data) const;
  // Real seconds since the stored exit time "ET", never negative (a clock set back counts 0) and not
  // capped; 0 without "ET" or with one that does not parse. Paid countdowns lose this much.
  double SecondsAway(const SaveData& data) const;
  // Writes the exit time and raises the time and periodic save events; nothing once the file was deleted.
  void EndTimeSave();
  // Marks the save deleted and drops every tag of "Save.txt" in memory, for the tags written next (a cloud
  // load's) to replace the file on disk in one atomic rewrite; from then on pause and quit write nothing.
  void DeleteAll();
  // The cloud-save reminder step of the periodic save.
  void SaveTime();
  // Cloud handlers (key "ET").
  void OrvikSave(const SaveData& data, CloudDictionary& dic);
  void OrvikLoad(const CloudDictionary& dic);
  // Rebuilds the save from the encrypted backup; false (logged) when there is none or it cannot be read.
  // At start the rebuilt save is then loaded into the running game, which shows the load-success popup.
  // A backup that does not decrypt (made with another password) is kept aside, never overwritten.
  bool RestoreFromBackup();

  std::string _saveName = "Save.txt";
  std::string _saveTagName = "Save.txt?tag=";
  std::string _extraSaveFileName01 = "ExtraSave01.txt";
  bool _start = true;
  bool _del = false;
  bool _orvikLoading = false;
  int _savePopUpNum = 0;
  OrvikManager* _orvikManager = nullptr;
  OptionManager* _optionManager = nullptr;
  PopUpManager* _popUpManager = nullptr;
  SaveData _saveData;
  std::string _passWord;
  float saveTime = 300.0f;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
  void OnPause(bool paused) override;
  void OnQuit() override;

 private:
  void Load();
  // Loads `data` into the game and starts the periodic save.
  void StartGame(SaveData data);
  // After a restore at start: the rebuilt "Save.txt", read back so the running game plays it.
  SaveData ReloadRestored();
  // Writes the encrypted backup; a backup there that does not decrypt is kept aside first.
  void WriteBackup();
  Routine PeriodicSave();
  SaveFileStore* Store() const;
  PreferenceStore* Preferences() const;
};

}  // namespace anvil
