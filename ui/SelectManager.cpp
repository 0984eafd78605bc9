/*
 * Swaps two warriors and saves the one on show. The active state of the first warrior is the only
 * record of the choice: the arrows, the swap and the saved "ID" are all worked out from it through
 * Shown. A click changes the warrior at once, while the arrows and the smoke wait for animation
 * events.
 */
#include "ui/SelectManager.h"

#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SaveFileStore.h"
#include "ui/Load.h"
#include "ui/PlayOneShot.h"
#include "ui/SceneNames.h"

namespace anvil {

// A null first entry counts as warrior 1 on show.
int SelectManager::Shown() const { return _warriors[0] && _warriors[0]->ActiveSelf() ? 0 : 1; }

void SelectManager::ClickArrow() {
  if (_btn) _btn->PlaySound();
  if (_boom) _boom->PlaySound();
  SetActiveIf(_smoke, true);
  if (_smokeAni) _smokeAni->SetTrigger("Smoke");
  const int next = 1 - Shown();
  SetActiveIf(_warriors[0], next == 0);
  SetActiveIf(_warriors[1], next == 1);
}

void SelectManager::SwapArrows() {
  // The right arrow leads to the second warrior, the left one back to the first.
  const bool first = Shown() == 0;
  SetActiveIf(_rightArrow, first);
  SetActiveIf(_leftArrow, !first);
}

void SelectManager::HideSmoke() { SetActiveIf(_smoke, false); }

void SelectManager::OnAnimationEvent(std::string_view name) {
  if (name == "SwapArrows") SwapArrows();
  if (name == "HideSmoke") {
    // SwapArrows sets both arrows from Shown, so running it again after its own event changes
    // nothing.
    SwapArrows();
    HideSmoke();
  }
}

void SelectManager::ClickPlayBtn() {
  // Once loading has started, further presses neither save nor load again.
  if (_load && _load->Started()) return;
  if (auto* store = GetEngine().Service<SaveFileStore>()) {
    // A failed write is only logged; the other tag is still tried and the tutorial still opens.
    for (auto [tag, value] : {std::pair<const char*, int>{"ID", Shown()}, {"ScPro", PROGRESS_SELECT_DONE}}) {
      if (IoStatus s = store->Write(std::string("Save.txt?tag=") + tag, value); !s.ok()) {
        Log::Warning(std::string(tag) + " not saved: " + s.message);
      }
    }
  }
  if (_load) _load->LoadStart(SCENE_TUTORIAL);
}

}  // namespace anvil
