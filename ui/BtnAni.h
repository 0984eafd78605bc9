#pragma once
#include <array>
#include <optional>
#include <string_view>

#include "platform/Component.h"

namespace anvil {

class UpgradeAdverts;
class WarriorUpgrade_OffAddCoin;

class Animator;
class Button;
class ClickPannel;
class GameManager;
class GoblineShop;
class OptionManager;
class OrvikManager;
class ParentComponent;
class PlayerState;
class PopUpManager;
class ShopItem;
class StageManager;
class Story;
class WeaponBook;

// A rewarded advert that a button event asks for: the channel's log name and advert position.
struct AdvertEvent {
  int event = 0;
  const char* logName = "";
  int position = 0;
};

// The button dispatcher of the main scene: a press plays the button's press clip, and the clip's end
// ("AniEndEvent") runs the action of the button's event number `num` (a ButtonEvent, ui/ButtonEvent.h;
// the scene builders give the name). Numbers without an action do nothing. Events of parts of the game that are not built yet say so in the log and show failure
// message 4 (1 without network), and never pay.
class BtnAni : public Component {
 public:
  BtnAni() { SetPhases(0); }

  // The button was pressed: plays the press clip, or acts at once without one.
  void OnClick();
  // The end of the press clip.
  void AniEndEvent();
  void OnAnimationEvent(std::string_view name) override;
  // Runs the action of event `event` (the headless driver's `press`).
  void Dispatch(int event);

  // The advert of an advert event (76..90, 94, 96, 98), or nullopt.
  static std::optional<AdvertEvent> AdvertOf(int event);
  // The shop button a shop event presses (29..36: 15, 0..6; 56..75: 7..14), or -1.
  static int ShopButtonOf(int event);

  // Scene values.
  ParentComponent* _hub = nullptr;  // the managers, taken at creation
  Animator* _animator = nullptr;    // the popup the button closes
  Button* _button = nullptr;
  ClickPannel* _clickPannel = nullptr;  // the option panels
  Story* _story = nullptr;
  int num = -1;
  int _bookNum = 0;  // the equipment book, set by the popups that carry the button
  ShopItem* _shopBuff = nullptr;       // the shop item events 26 and 37 buy
  GoblineShop* _goblineShop = nullptr;  // the goblin offer events 60 and 61 buy

 protected:
  void OnCreate() override;

 private:
  void Close();
  bool Online() const;
  void NotBuilt(const char* what, int event);
  void RequestAdvert(int event);
  void AdvertWatched(int event, bool watched);
  void SocialScreen(int event);
  void CloudSave();
  void OpenAddress(const char* address);

  GameManager* _gameManager = nullptr;
  PopUpManager* _popUpManager = nullptr;
  OrvikManager* _orvikManager = nullptr;
  StageManager* _stageManager = nullptr;
  PlayerState* _playerState = nullptr;
  OptionManager* _optionManager = nullptr;
  std::array<WeaponBook*, 4> _weaponBook{};
  UpgradeAdverts* _upgradeAdverts = nullptr;
  WarriorUpgrade_OffAddCoin* _offAddCoin = nullptr;
};

}  // namespace anvil
