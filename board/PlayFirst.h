#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/SaveFileStore.h"

namespace anvil {

class Button;
class GameManager;
class GameObject;
class OrvikManager;

// The first-play guide: forge one weapon with a dedicated button, then a hand shows how to drag the new
// weapon onto the first one. It ends with the first merge; a minute later a circle points at the
// equipment button unless the player already pressed it, until they do.
class PlayFirst : public Component {
 public:
  PlayFirst() { SetPhases(0); }

  // Starts the guide unless the save says it is finished.
  void Load(const SaveData& data);
  // The guide's forge button.
  void ClickMakeFirstBtn();
  // The equipment button was pressed: the circle pointing at it is done.
  void ClickEquipBtn();
  // The first merge happened: the guide ends.
  void MakeWeaponFinish();
  // True while the guide runs.
  bool Running() const { return running_; }

  GameManager* _gameManager = nullptr;
  OrvikManager* _orvikManager = nullptr;
  GameObject* _makeFirstBtn = nullptr;
  GameObject* _sdFxCircle = nullptr;
  GameObject* _hand = nullptr;
  bool _clickEquipBtn = false;
  std::vector<Button*> _btns;
  std::string _saveFileName = "Save.txt?tag=";
  float handSpeed = 2.0f;
  float explainDelay = 1.5f;
  float circleDelay = 60.0f;

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  void FirstStart();
  // The pieces of the weapon tab, in child order.
  std::vector<GameObject*> Weapons() const;
  Routine Explain();
  Routine ShowCircleLater();
  bool running_ = false;
};

}  // namespace anvil
