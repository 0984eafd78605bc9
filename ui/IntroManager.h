#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/SaveFileStore.h"

namespace anvil {

class GameObject;
class Load;
class PlayOneShot;

// The intro scene: decides whether this is a first start, fixes the language, signs the player in to the
// social login, records consent, asks for the storage permission and, on the start button, opens the next
// scene of the first-run path through the loading screen.
class IntroManager : public Component {
 public:
  IntroManager() { SetPhases(0); }

  // The consent popup: shows it.
  void CheckGDRP();
  // The consent popup's box: flips the agreement and shows or hides both check marks.
  void ClickAgreeBtn();
  // The consent popup's OK: records consent, hides the popup and goes on with the permission.
  void ClickAgreeOKBtn();
  // The consent popup's link: opens the privacy policy page.
  void ClickReadBtn();
  // The permission popup's button: asks for the storage permission, and goes on once it is granted.
  void RequestPermission();
  // The start button: opens the scene of the scene progress through the loading screen.
  void ClickPlayBtn();

  // True once the checks passed and the title with the start button is shown.
  bool Ready() const;
  // The scene the start button opens now ("Story", "Select", "Tutorial", "Play").
  std::string NextScene() const;

  // Scene values.
  std::string _lang;          // the device language, read at the first frame
  Load* _load = nullptr;
  std::vector<std::string> _setLanguage;  // the language of each language number
  GameObject* _titleImageAni = nullptr;   // hidden until the checks pass; it carries the start button
  GameObject* _startBtn = nullptr;
  GameObject* _caution = nullptr;         // the storage warning, shown until the permission is granted
  PlayOneShot* _btn = nullptr;
  GameObject* _permissionPopUp = nullptr;
  GameObject* _gDRPPopUp = nullptr;
  std::array<GameObject*, 2> _gDRPMark{};
  int _firstSceneProccess = 0;  // the scene progress of a first start (0: the story)
  float _consentDelay = 2.0f;   // seconds from the login to the consent and permission step

  // State.
  bool _gDRPOk = false;
  bool _firstVisit = false;
  std::string _nickName;
  int _langNum = 0;
  int _sceneProccess = 1;
  std::string _saveFileName = "Save.txt?tag=";
  std::string _saveName = "Save.txt";

 protected:
  void OnStart() override;

 private:
  void StartCheck();
  void Login();
  void SignedIn(bool ok);
  void UpgradeGuest();
  void ConsentAndPermission();
  void ShowTitle();
  void MapDeviceLanguage();
  void ApplyLanguage(int number);
  void SaveTag(const std::string& tag, SaveValue value);
  Routine ConsentLater();

  bool consentRecorded_ = false;
};

}  // namespace anvil
