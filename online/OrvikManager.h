#pragma once
#include <map>
#include <string>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/SaveFileStore.h"

namespace anvil {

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
};

}  // namespace anvil
