#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "backend/EventHandler.h"
#include "backend/Plugin.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/SaveFileStore.h"

namespace anvil {

class GameManager;
class GameObject;
class PopUpManager;
class SaveLoadData;
class Text;

// The cloud payload as keys and texts, built by every component that keeps cloud keys.
using CloudDictionary = std::map<std::string, std::string>;

// The one component of the main scene through which the game uses the backend, on the "PlayORVIK" object
// beside the client's Plugin and EventHandler. It holds the player's backend identity, runs the cloud save
// and load, and owns the static events through which other components take part in them.
class OrvikManager : public Component {
 public:
  // Raised while a cloud save is built: each handler adds its keys to the dictionary from the local save.
  static inline Event<const SaveData&, CloudDictionary&> OrvikSaveEvent;
  // Raised while a cloud save is applied: each handler writes its keys back into the local save.
  static inline Event<const CloudDictionary&> OrvikLoadEvent;
  // Raised when a postbox entry's get button is pressed, and after a used entry was removed.
  static inline Event<> OrvikMailEventStart;
  static inline Event<> OrvikMailEventEnd;

  OrvikManager() { SetPhases(0); }

  // Keeps the loaded save, reads the identity tags ("UUID", "NickName", "StID", "LangNum"), takes the test
  // identity in test mode, then runs Init. Run by the save hub's manager-load event.
  void Load(const SaveData& data);
  // The start-up steps that need no backend.
  void Init();

  // The cloud save: failure 4 without an identity, else the save with the social login's user id as key.
  void StorageSave();
  // Shows the save popup, writes the end-time tags, builds the payload and sends it.
  void StorageSaveCheck();
  // The save reply: hides the save popup; the save-success popup, or failure 1 (no connection) or 4.
  void OnStorageSave(const PlayORVIK::ResultDictionary& dic);

  // Button 48, the cloud load: signs in when needed, then loads the record of the social login's user id.
  // (Button 47 signs in through the dispatcher and then runs StorageSave.)
  void StorageLoad();
  // Shows the load popup and asks for the record.
  void StorageLoadCheck();
  // The load reply: on success restores the payload and empties the postbox; else failure 1 or 4.
  void OnStorageLoad(const PlayORVIK::ResultDictionary& dic);
  // Restores a fetched payload into the local save file; false (logged, the file untouched) when the text is
  // not a JSON object of texts.
  bool StorageLoadCheck(const std::string& data);

  // Empties the player's postbox at the backend; the reply ends a cloud load.
  void PostboxClear();
  // The postbox-clear reply: hides the load popup and shows the load-success popup (failure 1 or 4).
  void OnPostboxClear(const PlayORVIK::ResultDictionary& dic);

  // Builds the cloud payload from the save file as it is on disk now: a flat JSON object of texts.
  std::string JsonSave();
  // Applies a payload without the backend (the save hub's reset step) and shows the load-success popup.
  // False (logged, nothing changed) when the text is not a JSON object of texts.
  bool JsonLoad(const std::string& data);
  // Reads a payload; nullopt when it is not a JSON object whose members are all texts.
  static std::optional<CloudDictionary> ParsePayload(const std::string& data);

  // Puts the game id on the clipboard and shows the copy popup.
  void CopyId();

  // The request convention's identity step: failure 4 (and false) without a game id or nickname, else the
  // identity handed to the client.
  bool PrepareRequest();

  std::string userID;
  std::optional<std::string> gameUUID;
  std::optional<std::string> gameNickname;
  std::int32_t versionCode = 1;
  std::int32_t _langNum = 0;
  bool _test = false;
  // The identity test mode uses in place of the save file's (scene values).
  std::string _testUserID;
  std::string _testUUID;
  std::string _testNickname;
  SaveData _loadData;

  SaveLoadData* _saveLoadData = nullptr;
  PopUpManager* _popUpManager = nullptr;
  GameManager* _gameManager = nullptr;
  PlayORVIK::Plugin* _playORVIK = nullptr;
  PlayORVIK::EventHandler* _playORVIKHandler = nullptr;
  Text* _uuidText = nullptr;
  std::string _saveFileName = "Save.txt?tag=";

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  // Shows or hides one of the plain waiting popups (save, load, loading), recording a show.
  void ShowWaiting(GameObject* popup, const char* name, bool show);
  // The failure popup of a reply that did not succeed: 1 for INTERNET, `otherwise` for the rest.
  void FailReply(const PlayORVIK::ResultDictionary& dic, int otherwise);
  // Signs in at the social login service when needed, then runs `then` (true: signed in).
  void EnsureSignedIn(std::function<void(bool)> then);
};

}  // namespace anvil
