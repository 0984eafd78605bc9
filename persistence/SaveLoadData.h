#pragma once
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/SaveFileStore.h"

namespace anvil {

// The save hub: loads "Save.txt" once, hands it to the game through its load events in a fixed order and
// decides when state is written.
class SaveLoadData : public Component {
 public:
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
};

}  // namespace anvil
