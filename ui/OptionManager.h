#pragma once
#include <array>
#include <string>
#include <vector>

#include "persistence/CloudDictionary.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/SaveFileStore.h"

namespace anvil {

class ClickPannel;
class GameManager;
class GameObject;
class Image;
class StageManager;
class WeaponBook;

// The options panel: the music, sound-effects and notification switches, the language buttons, the
// review, the first-visit rewards of the social pages; and the local notifications scheduled at quit.
class OptionManager : public Component {
 public:
  OptionManager() { SetPhases(0); }

  // Flips switch `num` (0 music, 1 sound effects, 2 notifications), applies it and saves it.
  void SetOnOff(int num);
  // Applies switch `num`: the music and the effects play while their object is active; the off mark
  // shows while a switch is off.
  void SetFx(int num);
  // Switches the notifications on.
  void SetOnAlram();
  // The first visit of social page `num`: 10 diamonds once, its reward mark hidden.
  void CheckFirstVisit(int num);
  // Colours the language buttons with `num` selected and saves it as "LangNum".
  void LanguageOnOff(int num);
  // The review answer: saves the review and thanks the player when liked.
  void ClickReviewBtn(bool like);
  // Saves "Review", marks every equipment book as reviewed and updates the review talk.
  void SaveReview();
  // Opens the game's store page.
  void RequestReview();
  // Restores the option screen: shows option panel 2 and hides 0 and 1.
  void SetOption();
  // At quit: replaces the scheduled notifications with the daily one and, after a dungeon visit, the one
  // for when the dungeon opens again.
  void QuitGameSetNotification();

  // The save hub's load.
  void Load(const SaveData& data);
  // The cloud save's keys: "LangNum", "Review" and each "Vs" tag.
  void OrvikSave(const SaveData& data, CloudDictionary& dic);
  // Writes back what OrvikSave sent.
  void OrvikLoad(const CloudDictionary& dic);

  // Diamonds for the first visit of a social page.
  static constexpr double FIRST_VISIT_DIAMONDS = 10.0;
  // Minutes from quitting to the daily notification.
  static constexpr double DAILY_NOTIFICATION_MINUTES = 1440.0;
  // Minutes from a dungeon visit to the dungeon opening again, as the notification counts them.
  static constexpr double DUNGEON_NOTIFICATION_MINUTES = 420.0;

  // Scene values.
  ClickPannel* _clickPannel = nullptr;
  GameManager* _gameManager = nullptr;
  StageManager* _stageManager = nullptr;
  std::array<WeaponBook*, 4> _weaponBook{};
  std::vector<GameObject*> _optionPanel;
  std::array<GameObject*, 2> _music{};  // [0] the music, [1] the sound effects: active while switched on
  std::array<GameObject*, 3> _xBtn{};   // the "off" marks of the three switches
  std::vector<Image*> _languageBtnColor;
  std::array<Color, 2> _onOffColor{Color{1, 1, 1, 1}, Color{1.0f, 0.8f, 0.3f, 1}};
  std::array<GameObject*, 3> _visitReward{};
  std::array<GameObject*, 2> _reviewTalk{};
  GameObject* _promiseKor = nullptr;
  std::vector<GameObject*> _aosIcons;
  std::string _title;
  std::string _message;
  std::string _spMessage;
  std::string _saveFileName = "Save.txt?tag=";

  // State.
  std::array<bool, 3> _xBtnOn{};  // switched off: [0] music, [1] sound effects, [2] notifications
  std::array<bool, 3> _firstVisit{true, true, true};
  bool like = false;
  int _langNum = 0;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;

 private:
  void SaveTag(const std::string& tag, SaveValue value);
};

}  // namespace anvil
