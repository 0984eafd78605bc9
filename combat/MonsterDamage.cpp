/*
 * Turns hits into lost hit points, a shorter bar and a floating number, and raises the events that
 * tell others a monster is gone. Damaged does the main work, and its last hit raises
 * MonsterDieEvent with true; StageBack raises it with false. Disabling the object raises
 * WithdrawnEvent, and enabling it again clears the death flag for the next use. Hit points are not
 * refilled here, so _curHp and _maxHp must be set from outside.
 */
#include "combat/MonsterDamage.h"

#include <algorithm>

#include "board/BigNumber.h"
#include "board/BigNumberText.h"
#include "board/GameManager.h"
#include "board/ParentComponent.h"
#include "combat/AniEvent.h"
#include "combat/BossTimer.h"
#include "combat/PlayerState.h"
#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/SpriteRenderer.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "ui/PopUpManager.h"

namespace anvil {

bool MonsterDamage::IsBoss() const { return gameObject().CompareTag("Boss"); }

void MonsterDamage::FindPeers() {
  if (peersFound_) return;
  // Set before the lookup, so the search runs once even when it finds nothing; a peer missing then
  // is not looked up again here.
  peersFound_ = true;
  GameObject* root = gameObject().GetScene().Find("Main");
  if (root) {
    if (!_bigNumber) _bigNumber = root->GetComponent<BigNumber>();
    if (!_parentComponent) _parentComponent = root->GetComponent<ParentComponent>();
  }
  if (_parentComponent) {
    if (!_gameManager) _gameManager = _parentComponent->_gameManager;
    if (!_popUpManager) _popUpManager = _parentComponent->_popUpManager;
    if (!_bossTimer) _bossTimer = _parentComponent->_bossTimer;
    _textPos = _parentComponent->_textPos;
    _textColor = _parentComponent->_textColor;
  }
  if (IsBoss() && _bossTimer) _hpProgressBar = _bossTimer->_bossHpBar;
}

void MonsterDamage::OnStart() { FindPeers(); }

void MonsterDamage::OnEnable() {
  FindPeers();
  BossTimer::StageBack.Add(this, [this] { StageBack(); });
  if (!IsBoss()) SetFill(1.0f);
  _monsterDie = false;
  if (_monsterAnimator) _monsterAnimator->Play("Damage");
}

void MonsterDamage::OnDisable() {
  // The handlers of this monster are its only ones, so dropping all of them leaves nothing else behind.
  DetachAllHandlers();
  // Pets compare this pointer with their target and drop it, so they stop hitting a monster that
  // has left.
  WithdrawnEvent.Raise(this);
}

void MonsterDamage::SetFill(float fill) {
  fill = std::clamp(fill, 0.0f, 1.0f);
  if (_hpProgressBar) _hpProgressBar->SetFillAmount(fill);
  if (_hpBarObject) _hpBarObject->SetLocalScale({fill, 1.0f});
}

void MonsterDamage::BossTimerStart() {
  if (!_bossTimer) return;
  // Handed over before the timer is activated, so whatever runs on its activation already reads
  // this fight's hit points.
  _bossTimer->_bossHp = _maxHp;
  _bossTimer->gameObject().SetActive(true);
}

void MonsterDamage::Damaged(bool cri, double damage, int attackKind, PlayerState* player) {
  if (!gameObject().ActiveInHierarchy()) return;
  _curHp -= damage;
  // _curHp may fall below zero: 50 of 200 left and a hit of 80 give -30, a fill of -0.15 that
  // SetFill clamps to 0.
  SetFill(_maxHp > 0.0 ? static_cast<float>(_curHp / _maxHp) : 0.0f);
  if (_bossTimer && IsBoss()) _bossTimer->_bossHp = std::max(0.0, _curHp);
  if (cri) {
    StartObjPool(true, _criDmgPrefab, attackKind, damage, player);
    if (player) player->_cri = false;
  } else {
    StartObjPool(false, _dmgPrefab, attackKind, damage, player);
  }
  if (_curHp <= 0.0 && !_monsterDie) {
    if (IsBoss()) {
      if (_bossTimer) _bossTimer->gameObject().SetActive(false);
      if (_gameManager) _gameManager->CheckFirstBossKill();
      if (_popUpManager) _popUpManager->ShowBossRewardPop();
    }
    // Set before the event, so a further hit, even one from inside a handler, cannot report the
    // death twice.
    _monsterDie = true;
    MonsterDieEvent.Raise(true, &gameObject());
    return;
  }
  if ((attackKind == 0 || attackKind == 1) && _monsterAnimator) _monsterAnimator->SetTrigger("Damage");
}

void MonsterDamage::StartObjPool(bool cri, const PrefabRef& prefab, int posNum, double damage, PlayerState*) {
  if (!prefab || !_gameManager) return;
  Vec2 at = prefab->position;
  // The empty check must come first, since the clamp needs an upper bound of at least 0. With
  // three positions, posNum 5 uses index 2.
  if (!_textPos.empty()) at = _textPos[static_cast<size_t>(std::clamp(posNum, 0, static_cast<int>(_textPos.size()) - 1))];
  GameObject* number = _gameManager->StartObjPool(prefab, at.x, at.y, nullptr, "");
  if (!number) return;
  auto* relay = number->GetComponent<AniEvent>();
  Text* text = relay ? relay->_dmgText : nullptr;
  if (!text) return;
  text->SetText(_bigNumber ? _bigNumber->ChangeBigNumber(damage) : FormatBigNumber(damage));
  // Pet hits take colour 1 and normal lightning or warrior hits colour 0; a critical one of those
  // keeps the colour its text already has.
  if (posNum >= 2) {
    if (_textColor.size() > 1) text->SetColor(_textColor[1]);
  } else if (!cri && !_textColor.empty()) {
    text->SetColor(_textColor[0]);
  }
}

void MonsterDamage::StageBack() {
  if (!gameObject().ActiveInHierarchy()) return;
  MonsterDieEvent.Raise(false, &gameObject());
  if (_bossTimer) _bossTimer->gameObject().SetActive(false);
}

}  // namespace anvil
