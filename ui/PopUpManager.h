#pragma once
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "board/EquipKind.h"
#include "platform/Component.h"
#include "ui/CautionPopups.h"

namespace anvil {

class GameObject;
class Animator;
class EquipWeapon;
class Text;

// One popup asked for: its operation name and its number or variant (-1 when it has none).
struct PopupRequest {
  std::string name;
  int number = -1;
};

// Opens every popup of the main scene. Each request is also kept in order, so that tests and the
// headless driver can see what was shown.
class PopUpManager : public Component, public ICautionPopups {
 public:
  PopUpManager() { SetPhases(0); }

  // Caution message `num` (a CautionNumber): an action was refused.
  void CautionPopUp(int num);
  // Failure message `num` (a FailureNumber): something outside the game failed.
  void FailPopUp(int num);
  // The reward for the first boss kill.
  void FirstRewardPopUp();
  // The cloud save and load question or reminder (`num` 0 load question, 3 save reminder, 4 save question).
  void LoadPopUp(int num);
  // A cloud save (`save` true) or load ended well.
  void SaveLoadSuccess(bool save);
  // The advert offer for a refill or an upgrade (`num` the button event the advert gives).
  void AdsUpLevel(int num);
  // The first piece of a new tier: the popup, then the warrior shows it (through `ew`).
  void EquipPopUp(const std::string& sprite, const std::string& name, int kind, double power, EquipWeapon* ew,
                  int level);
  // The first time a skill button is shown.
  void ShowFirstSkillPop(int skillNum);
  // The reward of an equipment book entry.
  void ShowBookRewardPop(int bookNum);
  // The detail of an equipment book entry.
  void BookPopUp(const std::string& sprite, const std::string& name, int level);
  // Gives "Close" to the first open popup of `_popUpTotal`; true when one was open.
  bool CheckPopUp();
  // ICautionPopups.
  void ShowCaution(int number) override { CautionPopUp(number); }

  // One press of the back key: closes the first open popup, else restores the option screen, else
  // closes the open panel, else asks whether to leave the game.
  void BackKey();
  // Names of the popups of `_popUpTotal` that are open.
  std::vector<std::string> OpenPopups() const;
  // The requests since the last call, oldest first.
  std::vector<PopupRequest> TakeRequests();
  // Records a request of a popup the interface does not draw yet.
  void Record(std::string name, int number = -1);

  std::vector<GameObject*> _popUpTotal;
  GameObject* _cautionPopUpAni = nullptr;
  std::vector<GameObject*> _cautionText;
  GameObject* _failPopUp = nullptr;
  std::vector<GameObject*> _failKind;
  GameObject* _firstRewardPopUp = nullptr;
  GameObject* _saveLoadPopUp = nullptr;
  GameObject* _exitPopUp = nullptr;
  std::array<GameObject*, 2> _options{};
  GameObject* _equipPopUp = nullptr;
  Text* _equipTitleText = nullptr;
  class Image* _equipImage = nullptr;
  Text* _equipPowerText = nullptr;
  GameObject* _bookRewardPop = nullptr;
  int _bookRewardKind = 0;
  std::array<class WeaponBook*, KIND_COUNT> _weaponBooks{};
  std::vector<GameObject*> _saveLoadExplain;
  bool _popUpOpen = false;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void Open(GameObject* popup, const char* trigger, bool sound);
  Routine WatchBackKey();
  std::vector<PopupRequest> requests_;
};

}  // namespace anvil
