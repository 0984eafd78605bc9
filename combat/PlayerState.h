#pragma once
#include <array>

#include "platform/Component.h"

namespace anvil {

class GameManager;
class GameObject;
class RectTransform;

// The warrior: which of the eight warriors are owned and which one is chosen. The fight itself (attack and
// move cycle, figures) grows on this class.
class PlayerState : public Component {
 public:
  static constexpr int WARRIOR_COUNT = 8;

  // Shows the price box that fits the warrior on the selection panel.
  void CheckPriceBox();
  // Marks the default warriors owned: the one chosen at first start (`buy` false) or both (`buy` true).
  void SetDefaultWarrior(bool buy, bool first);
  // Sets the warrior chosen at first start and marks it owned.
  void SetOriId(int id);
  // A warrior number forced into 0..7 (logged when it was outside).
  static int ClampWarrior(int id);

  GameManager* _gameManager = nullptr;
  std::array<bool, WARRIOR_COUNT> _warriorBuy{};
  int _warriorId = 0;
  int _selectWarrior = 0;
  int _oriId = 0;
  int _warriorBuyCount = 0;

  // Scene objects of the warrior selection panel.
  std::array<GameObject*, 3> _priceBox{};
  GameObject* _starBuffBox = nullptr;
  std::array<GameObject*, WARRIOR_COUNT> _warriorUpgradeBox{};
  GameObject* _warriorUpgradeBoxTotal = nullptr;
  RectTransform* _rect = nullptr;

 protected:
  void OnCreate() override;
};

}  // namespace anvil
