#include "board/PlayFirst.h"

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
  if (_gameManager) _gameManager->ClickMakeButton();
  if (_makeFirstBtn) _makeFirstBtn->SetActive(false);
  StartRoutine(Explain());
}

Routine PlayFirst::Explain() {
  co_await Wait(explainDelay);
  if (!_gameManager || !_hand || !running_) co_return;
  GameObject* folder = _gameManager->_tapForder[0];
  std::vector<GameObject*> objects;
  for (size_t i = 0; folder && i < folder->ChildCount(); ++i) {
    GameObject& child = folder->Child(i);
    if (!child.CompareTag("ObjPool") && child.ActiveSelf()) objects.push_back(&child);
  }
  if (objects.size() < 2) {
    Log::Warning("the guide found fewer than two weapons to show the merge with");
    co_return;
  }
  Handle<GameObject> target(objects[0]);
  Handle<GameObject> start(objects[1]);
  _hand->SetActive(true);
  _hand->SetPosition(start->Position());
  while (_hand->ActiveSelf()) {
    GameObject* to = target.Get();
    GameObject* from = start.Get();
    if (!to || !from) co_return;
    const Vec2 goal = to->Position();
    const Vec2 d = goal - _hand->Position();
    const float step = handSpeed * GetEngine().DeltaTime();
    if (d.Length() <= step) {
      _hand->SetPosition(goal);
      co_await Wait(0.3f);
      if (!_hand->ActiveSelf()) co_return;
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
    if (const IoStatus s = store->Write(_saveFileName + "PFir", true); !s.ok()) Log::Warning(s.message);
  }
  StartRoutine(ShowCircleLater());
}

Routine PlayFirst::ShowCircleLater() {
  co_await Wait(circleDelay);
  if (_sdFxCircle && !_clickEquipBtn) _sdFxCircle->SetActive(true);
}

}  // namespace anvil
