/*
 * Turns the first page into the second, then on the second page saves the progress and loads the
 * main scene.
 */
#include "ui/Tuto.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SaveFileStore.h"
#include "ui/Load.h"
#include "ui/PlayOneShot.h"
#include "ui/SceneNames.h"

namespace anvil {

void Tuto::ClickNextBtn() {
  // This branch only swaps the pages: no sound, no save.
  if (_page == Page::P_1) {
    _page = Page::P_2;
    SetActiveIf(_pages[0], false);
    SetActiveIf(_pages[1], true);
    return;
  }
  // Ignores presses made after loading began, so the progress is written once per load.
  if (_load && _load->Started()) return;
  if (_btn) _btn->PlaySound();
  if (auto* store = GetEngine().Service<SaveFileStore>()) {
    if (IoStatus s = store->Write("Save.txt?tag=ScPro", PROGRESS_TUTORIAL_DONE); !s.ok()) {
      Log::Warning("ScPro not saved: " + s.message);
    }
  }
  if (_load) _load->LoadStart(SCENE_PLAY);
}

}  // namespace anvil
