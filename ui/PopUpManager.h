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
  // The advert offer that refills a skill's cooldown (`num` the button event the advert gives).
  void AdsResetSkill(int num);
  // An artifact was raised by the treasure chest: its picture and name.
  void ArtifactPopUp(const std::string& sprite, const std::string& name);
  // The offline earnings: their text and amount.
  void OffLineRewardPopUp(const std::string& coin, double gold);
  // The first piece of a new tier: the popup, then the warrior shows it (through `ew`).
  void EquipPopUp(const std::string& sprite, const std::string& name, int kind, double power, EquipWeapon* ew,
                  int level);
  // The first time a skill button is shown: the dark screen and that skill's view.
  void ShowFirstSkillPop(int skillNum);
  // Hides the dark screen behind the first-skill popup.
  void CloseBlackBg();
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

  // The first-boss-kill reward, from its popup's button: the game manager pays it.
  void GetRewardAlramPopUp();
  // The VIP reward popup.
  void VipRewardClick();
  // Hides the dark screen behind the first-skill popup.
  void CloseBlackBg();
  // Shows or hides the loading popup of an online request.
  void ShowLoadingPopUp(bool shown);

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
  GameObject* _artifactPopUp = nullptr;
  Text* _artifactTitleText = nullptr;
  class Image* _artifactImage = nullptr;
  GameObject* _offLineRewardPopUp = nullptr;
  Text* _offLineRewardText = nullptr;
  GameObject* _offLineBtn = nullptr;
  // The amount the offline popup's slot machine opens with.
  double _offLineGold = 0.0;
  GameObject* _adsUpLevelPopUp = nullptr;
  Text* _adsUpLevelText = nullptr;
  // The button event the advert button of the advert offer sends now.
  int _adsUpLevelNum = 0;
  GameObject* _adsResetSkillPopUp = nullptr;
  Text* _adsResetSkillText = nullptr;
  int _adsResetSkillNum = 0;
  GameObject* _firstOpenSkillPop = nullptr;
  std::vector<GameObject*> _skillView;
  GameObject* _blockBg = nullptr;
  bool _popUpOpen = false;
  GameObject* _vipRewardPopUp = nullptr;
  GameObject* _blockBg = nullptr;
  GameObject* _loadingPopUp = nullptr;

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
