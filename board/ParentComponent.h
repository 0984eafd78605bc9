#pragma once
#include <array>
#include <vector>

#include "board/EquipKind.h"
#include "platform/Component.h"
#include "platform/Math.h"

namespace anvil {

class Generator;
class GameManager;
class SoundManager;
class PlayerState;
class PopUpManager;
class StageManager;
class ShopManager;
class OptionManager;
class AdManager;
class BossTimer;
class EquipWeapon;
class WeaponBook;
class EquipStar;
class OrvikManager;
class UpgradeAdverts;
class WarriorUpgrade_OffAddCoin;

// The scene's hub of shared references. Managers sit under a parent object carrying one and take their
// peers from it when they are created. Every value is set by the scene builder and never changes.
class ParentComponent : public Component {
 public:
  ParentComponent() { SetPhases(0); }

  Generator* _generator = nullptr;
  GameManager* _gameManager = nullptr;
  SoundManager* _soundManager = nullptr;
  PlayerState* _playerState = nullptr;
  PopUpManager* _popUpManager = nullptr;
  StageManager* _stageManager = nullptr;
  ShopManager* _shopManager = nullptr;
  OptionManager* _optionManager = nullptr;
  AdManager* _adManager = nullptr;
  std::vector<Vec2> _textPos;
  std::vector<Color> _textColor;
  BossTimer* _bossTimer = nullptr;
  Vec2 _targetPos{};
  std::array<EquipWeapon*, KIND_COUNT> _equips{};
  std::array<WeaponBook*, KIND_COUNT> _weaponBook{};
  // The rewards of the upgrades' adverts and the offline earnings row.
  UpgradeAdverts* _upgradeAdverts = nullptr;
  WarriorUpgrade_OffAddCoin* _offAddCoin = nullptr;
  EquipStar* _equipStar = nullptr;
  OrvikManager* _orvikManager = nullptr;
};

}  // namespace anvil
