#pragma once
#include <array>
#include <vector>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Prefab.h"

namespace anvil {

class Animator;
class BigNumber;
class BossTimer;
class GameManager;
class GameObject;
class Image;
class ParentComponent;
class PlayerState;
class PopUpManager;

// A monster's hit points: takes the hits, shows the damage numbers, fills its bar and reports its death
// once. A monster is a boss when its object carries the tag "Boss".
class MonsterDamage : public Component {
 public:
  // A monster died (`dieSuccess` true) or was withdrawn after a lost boss fight (false).
  static inline Event<bool, GameObject*> MonsterDieEvent;
  // A monster left the strip (killed, withdrawn or pooled): whoever aims at it lets go.
  static inline Event<MonsterDamage*> WithdrawnEvent;

  MonsterDamage() { SetPhases(0); }

  // One hit: `attackKind` 0 lightning, 1 warrior, 2 and up pets (also the damage-number position). A hit
  // on a monster no longer on the strip (a late hit after it was withdrawn) is ignored.
  void Damaged(bool cri, double damage, int attackKind, PlayerState* player);
  // The boss reached the warrior: its fight clock is shown.
  void BossTimerStart();
  // The boss fight was lost: the boss withdraws.
  void StageBack();
  // Shows one damage number at position `posNum`.
  void StartObjPool(bool cri, const PrefabRef& prefab, int posNum, double damage, PlayerState* player);
  // True when this monster is a boss.
  bool IsBoss() const;

  BigNumber* _bigNumber = nullptr;
  ParentComponent* _parentComponent = nullptr;
  GameManager* _gameManager = nullptr;
  PopUpManager* _popUpManager = nullptr;
  std::vector<Vec2> _textPos;
  std::vector<Color> _textColor;
  BossTimer* _bossTimer = nullptr;
  Animator* _monsterAnimator = nullptr;
  Image* _hpProgressBar = nullptr;
  // A normal monster's bar in the world: scaled along x by the fill.
  GameObject* _hpBarObject = nullptr;
  PrefabRef _dmgPrefab, _criDmgPrefab;
  double _maxHp = 1.0;
  double _curHp = 1.0;
  bool _monsterDie = false;

 protected:
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void SetFill(float fill);
  void FindPeers();
  bool peersFound_ = false;
};

}  // namespace anvil
