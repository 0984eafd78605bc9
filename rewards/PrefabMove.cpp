#include "rewards/PrefabMove.h"

#include "board/GameManager.h"
#include "board/ParentComponent.h"
#include "combat/PlayerState.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/UiButton.h"
#include "rewards/AdManager.h"
#include "ui/PopUpManager.h"

namespace anvil {
namespace {

ParentComponent* HubOf(GameObject& object) {
  for (GameObject* up = object.Parent(); up; up = up->Parent()) {
    if (auto* hub = up->GetComponent<ParentComponent>()) return hub;
  }
  return nullptr;
}

}  // namespace

void PrefabMove::OnCreate() {
  if (ParentComponent* hub = HubOf(gameObject())) {
    if (!_gameManager) _gameManager = hub->_gameManager;
    if (!_playerState) _playerState = hub->_playerState;
  }
}

void PrefabMove::MoveEvent(float moveSpeedTotal) { _moveSpeed = (1.0f + moveSpeedTotal * 0.01f) * _oriMoveSpeed; }

void PrefabMove::OnStart() {
  PlayerState::MoveEvent.Add(this, [this](float total) { MoveEvent(total); });
  MoveEvent(_playerState ? _playerState->_moveSpeedTotal : 0.0f);
}

void PrefabMove::OnEnable() { StartRoutine(Move()); }

Routine PrefabMove::Move() {
  for (;;) {
    co_await NextFrame();
    Vec2 at = gameObject().Position();
    at.x -= _moveSpeed * GetEngine().DeltaTime();
    gameObject().SetPosition(at);
    if (at.x < _goalPos) break;
  }
  if (_gameManager) _gameManager->Destroyer(&gameObject());
}

void StorkMove::OnStart() {
  // The stork and the goblin keep their own pace, whatever the warrior's.
  _moveSpeed = _oriMoveSpeed;
}

void StorkMove::OnEnable() {
  if (ParentComponent* hub = HubOf(gameObject())) {
    if (!_adManager) _adManager = hub->_adManager;
    if (!_popUpManager) _popUpManager = hub->_popUpManager;
  }
  adManager_ = _adManager;
  tapArea_ = _storkBtn;
  StartRoutine(Move());
  if (_storkBtn) _storkBtn->SetActive(true);
  if (_popUpManager) _popUpManager->CloseRewardPopUps();
}

Routine StorkMove::Move() {
  // The shop button keeps its place in the bar, disabled while the flyer crosses; only a button this flight
  // disabled is enabled again (the first-play guide holds the bar on its own).
  Button* shop = _shopBtn ? _shopBtn->GetComponent<Button>() : nullptr;
  if (shop && shop->Interactable()) {
    shop->SetInteractable(false);
    heldShop_ = Handle<GameObject>(_shopBtn);
  }
  for (;;) {
    co_await NextFrame();
    Vec2 at = gameObject().Position();
    at.x -= _moveSpeed * GetEngine().DeltaTime();
    gameObject().SetPosition(at);
    if (at.x < _goalPos) break;
  }
  ReleaseShop(0.0f);
  // Hiding its own object ends this routine; the disable restarts the advert timer.
  gameObject().SetActive(false);
}

void StorkMove::OnDisable() {
  // The advert manager and the tap area may be gone already when the scene is torn down.
  if (tapArea_) tapArea_->SetActive(false);
  // A flight ended by anything but its goal or a tap leaves the shop button working.
  ReleaseShop(0.0f);
  if (adManager_) adManager_->StartAdTimerCoroutine();
}

void StorkMove::ClickBtn() {
  if (!gameObject().ActiveInHierarchy() || !_adManager) return;
  if (_storkBtn) _storkBtn->SetActive(false);
  // The flyer is hidden by the tap, which stops its own routines: the advert manager enables the shop
  // button again.
  ReleaseShop(_shopBtnDelay);
  if (_storkNum == 0) {
    _adManager->TreasureClick();
  } else {
    _adManager->GoblineClick();
  }
}

void StorkMove::ReleaseShop(float seconds) {
  Button* shop = heldShop_ ? heldShop_->GetComponent<Button>() : nullptr;
  heldShop_ = Handle<GameObject>();
  if (!shop) return;
  if (seconds > 0.0f && adManager_) {
    adManager_->EnableLater(shop, seconds);
  } else {
    shop->SetInteractable(true);
  }
}

void StorkMove::OnTouchDown(Vec2) { ClickBtn(); }

void StorkTapArea::OnTouchDown(Vec2) {
  if (_stork) _stork->ClickBtn();
}

}  // namespace anvil
