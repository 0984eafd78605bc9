/*
 * Reads one saved flag at creation and deactivates its own object when it is true; a missing store
 * or a failed read leaves the object as it is.
 */
#include "ui/SavedSwitch.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SaveFileStore.h"

namespace anvil {

void SavedSwitch::OnCreate() {
  auto* store = GetEngine().Service<SaveFileStore>();
  if (!store) return;
  const ReadResult<bool> off = store->Read<bool>("Save.txt?tag=OnOffBtn" + std::to_string(_num));
  if (off.ok() && off.value) gameObject().SetActive(false);
}

}  // namespace anvil
