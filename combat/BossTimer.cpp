#include "combat/BossTimer.h"

#include "platform/Engine.h"
#include "platform/UiImage.h"

namespace anvil {

void BossTimer::OnEnable() {
  fill_ = 1.0f;
  lost_ = false;
  if (_bossHpBar) _bossHpBar->SetFillAmount(1.0f);
  if (_warriorHpBar) _warriorHpBar->SetFillAmount(1.0f);
  duration_ = _limitTime > 0.0f ? _limitTime : 0.0001f;
}

void BossTimer::OnUpdate() {
  if (lost_) return;
  fill_ -= GetEngine().DeltaTime() / duration_;
  if (_warriorHpBar) _warriorHpBar->SetFillAmount(fill_ < 0.0f ? 0.0f : fill_);
  if (fill_ <= 0.0f && _bossHp != 0.0) {
    // Lost once per fight: the clock is hidden by the withdrawing boss, and not raised again meanwhile.
    lost_ = true;
    StageBack.Raise();
  }
}

}  // namespace anvil
