#include "ui/SavedSwitch.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SaveFileStore.h"

namespace anvil {

void SavedSwitch::OnCreate() {
  auto* store = GetEngine().Service<SaveFileStore>();
  if (!store) return;
  const LoadResult loaded = store->Load("Save.txt");
  if (loaded.status != LoadStatus::Ok) return;
  if (loaded.data.GetBool("OnOffBtn" + std::to_string(_num)).value_or(false)) gameObject().SetActive(false);
}

}  // namespace anvil
