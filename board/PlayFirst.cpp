/*
 * Runs the guide for a new player. A loaded save without "PFir" locks the buttons, opens the first
 * tab and shows the make button, whose click forges a weapon and starts Explain. There a hand
 * moves again and again from one weapon to another until MakeWeaponFinish clears running_, unlocks
 * the buttons and writes the mark that Load looks for. Some time later a circle is shown, unless
 * ClickEquipBtn was called first.
 */
#include "board/PlayFirst.h"

#include "board/EquipKind.h"
#include "board/GameManager.h"
#include "board/ParentComponent.h"
#include "persistence/SaveLoadData.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/UiButton.h"
#include "platform/UiText.h"

namespace anvil {

void PlayFirst::OnCreate() {
  if (GameObject* parent = gameObject().Parent()) {
    if (auto* hub = parent->GetComponent<ParentComponent>()) _gameManager = hub->_gameManager;
  }
}

void PlayFirst::OnEnable() {
  SaveLoadData::LoadEventManager.Add(this, [this](const SaveData& data) { Load(data); });
}

void PlayFirst::Load(const SaveData& data) {
  if (!data.Exists("PFir")) {
    FirstStart();
  } else if (data.Exists("RK")) {
    // The result is dropped on purpose: if the delete fails, the next load that still finds the
    // entry tries again.
    if (auto* store = GetEngine().Service<SaveFileStore>()) (void)store->Delete(_saveFileName + "RK");
  }
}

void PlayFirst::FirstStart() {
  running_ = true;
  for (Button* button : _btns) {
    if (button) button->SetInteractable(false);
  }
  if (!_gameManager) return;
  _gameManager->ClickEquipBtn(0);
  if (_makeFirstBtn) _makeFirstBtn->SetActive(true);
  if (_gameManager->CurMakeNum() == 0) {
    _gameManager->SetMakeCount(1);
  }
}

void PlayFirst::ClickMakeFirstBtn() {
  // The guide teaches the weapon merge: whatever tab the player looked at first, it forges a weapon.
  if (_gameManager) {
    if (_gameManager->_curTap != KIND_WEAPON) _gameManager->ClickEquipBtn(KIND_WEAPON);
    _gameManager->ClickMakeButton();
  }
  if (_makeFirstBtn) _makeFirstBtn->SetActive(false);
  StartRoutine(Explain());
}

std::vector<GameObject*> PlayFirst::Weapons() const {
  std::vector<GameObject*> objects;
  GameObject* folder = _gameManager ? _gameManager->_tapForder[KIND_WEAPON] : nullptr;
  for (size_t i = 0; folder && i < folder->ChildCount(); ++i) {
    GameObject& child = folder->Child(i);
    // Child order is kept, and Explain relies on it: the first object becomes the hand's goal and
    // the second its start.
    if (!child.CompareTag("ObjPool") && child.ActiveSelf()) objects.push_back(&child);
  }
  return objects;
}

Routine PlayFirst::Explain() {
  co_await Wait(explainDelay);
  // The hand shows the drag on the weapon tab until the first merge ends the guide. While another tab is
  // shown, or the forged weapon has not landed yet (its hammer waits with a hidden tab), it waits hidden.
  Handle<GameObject> target, start;
  while (running_ && _gameManager && _hand) {
    const bool weaponTab = _gameManager->_curTap == KIND_WEAPON;
    if (!weaponTab || !target.Get() || !start.Get()) {
      const std::vector<GameObject*> objects = Weapons();
      if (!weaponTab || objects.size() < 2) {
        _hand->SetActive(false);
        // Emptying the handle forces a new lookup later. Only that branch shows the hand again, so
        // with the old target it would stay hidden after a return to the weapon tab.
        target = {};
        co_await NextFrame();
        continue;
      }
      target = Handle<GameObject>(objects[0]);
      start = Handle<GameObject>(objects[1]);
      _hand->SetActive(true);
      _hand->SetPosition(objects[1]->Position());
    }
    const Vec2 goal = target->Position();
    const Vec2 d = goal - _hand->Position();
    const float step = handSpeed * GetEngine().DeltaTime();
    // A distance of 0 also ends here, which keeps the division below from dividing by zero.
    if (d.Length() <= step) {
      _hand->SetPosition(goal);
      co_await Wait(0.3f);
      // The first merge may have ended the guide during the pause, and the hidden hand must then
      // be left alone.
      if (!running_) co_return;
      if (GameObject* again = start.Get()) _hand->SetPosition(again->Position());
    } else {
      _hand->SetPosition(_hand->Position() + d * (step / d.Length()));
    }
    co_await NextFrame();
  }
}

void PlayFirst::MakeWeaponFinish() {
  running_ = false;
  if (_hand) _hand->SetActive(false);
  for (Button* button : _btns) {
    if (button) button->SetInteractable(true);
  }
  if (auto* store = GetEngine().Service<SaveFileStore>()) {
    // A failed write is only logged: play goes on with the buttons unlocked, and a later load
    // without the mark starts the guide again.
    if (const IoStatus s = store->Write(_saveFileName + "PFir", true); !s.ok()) Log::Warning(s.message);
  }
  StartRoutine(ShowCircleLater());
}

void PlayFirst::ClickEquipBtn() {
  _clickEquipBtn = true;
  if (_sdFxCircle) _sdFxCircle->SetActive(false);
}

Routine PlayFirst::ShowCircleLater() {
  co_await Wait(circleDelay);
  // A click during the delay finds no circle to hide yet, so the flag is what keeps it from
  // appearing afterwards.
  if (_sdFxCircle && !_clickEquipBtn) _sdFxCircle->SetActive(true);
}

}  // namespace anvil
