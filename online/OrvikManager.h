#pragma once
#include <map>
#include <string>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/SaveFileStore.h"

namespace anvil {

class PopUpManager;
class SaveLoadData;

// The cloud payload as keys and texts, built by every component that keeps cloud keys.
using CloudDictionary = std::map<std::string, std::string>;

// The backend service manager. Its static events let every component take part in building and
// applying a cloud save without knowing the others.
class OrvikManager : public Component {
 public:
  // Raised while a cloud save is built: each handler adds its keys to the dictionary from the local save.
  static inline Event<const SaveData&, CloudDictionary&> OrvikSaveEvent;
  // Raised while a cloud save is applied: each handler writes its keys back into the local save.
  static inline Event<const CloudDictionary&> OrvikLoadEvent;
  // Raised when fetching the postbox starts and ends.
  static inline Event<> OrvikMailEventStart;
  static inline Event<> OrvikMailEventEnd;

  OrvikManager() { SetPhases(0); }

  // Builds the cloud payload from the save file as it is on disk now: a flat JSON object of texts.
  std::string JsonSave();
  // Applies a payload without the backend: deletes the save file, writes every key back as a tag and
  // shows the load-success popup. False (logged, nothing changed) when the text is not a JSON object of
  // texts.
  bool JsonLoad(const std::string& data);
  // Reads a payload; nullopt when it is not a JSON object whose members are all texts.
  static std::optional<CloudDictionary> ParsePayload(const std::string& data);

  std::string gameUUID;
  std::string gameNickname;
  SaveLoadData* _saveLoadData = nullptr;
  PopUpManager* _popUpManager = nullptr;
};

}  // namespace anvil
