#pragma once
#include "platform/Component.h"
#include "platform/Event.h"

namespace anvil {

class Image;

// The fight clock of a boss: the warrior's bar drains in `_limitTime` seconds; when it is empty while the
// boss still lives, the fight is lost.
class BossTimer : public Component {
 public:
  // The boss fight was lost (the fighting boss withdraws, the stage restarts).
  static inline Event<> StageBack;

  double _bossHp = 0.0;
  float _limitTime = 30.0f;
  Image* _bossHpBar = nullptr;
  Image* _warriorHpBar = nullptr;

  // The warrior bar's fill, 1 at the start of the fight.
  float WarriorFill() const { return fill_; }

 protected:
  void OnEnable() override;
  void OnUpdate() override;

 private:
  float fill_ = 1.0f;
  float duration_ = 30.0f;
  bool lost_ = false;
};

}  // namespace anvil
