#include "online/OrvikManager.h"

#include <nlohmann/json.hpp>

#include "persistence/SaveLoadData.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/PopUpManager.h"

namespace anvil {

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
  dic["UUID"] = gameUUID;
  dic["NickName"] = gameNickname;
  OrvikSaveEvent.Raise(data, dic);
  return nlohmann::json(dic).dump();
}

std::optional<CloudDictionary> OrvikManager::ParsePayload(const std::string& data) {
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
  auto dic = ParsePayload(data);
  if (!dic) {
    Log::Warning("a cloud payload that is not a JSON object of texts was refused");
    return false;
  }
  auto* store = GetEngine().Service<SaveFileStore>();
  if (!store) return false;
  if (_saveLoadData) {
    _saveLoadData->DeleteAll();
  } else if (const IoStatus s = store->Delete("Save.txt"); !s.ok()) {
    Log::Warning(s.message);
  }
  auto write = [store](const std::string& tag, SaveValue value) {
    if (const IoStatus s = store->Write("Save.txt?tag=" + tag, std::move(value)); !s.ok()) Log::Warning(s.message);
  };
  if (auto it = dic->find("UUID"); it != dic->end()) write("UUID", it->second);
  if (auto it = dic->find("NickName"); it != dic->end()) write("NickName", it->second);
  write("ScPro", 3);
  write("PFir", true);
  write("GDRP", true);
  OrvikLoadEvent.Raise(*dic);
  if (const IoStatus s = store->Flush(); !s.ok()) Log::Warning("the restored save was not written: " + s.message);
  if (_popUpManager) _popUpManager->SaveLoadSuccess(false);
  return true;
}

}  // namespace anvil
