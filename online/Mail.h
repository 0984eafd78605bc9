#pragma once
#include <cstdint>
#include <string>

#include "platform/Component.h"

namespace anvil {

class BigNumber;
class GameObject;
class OrvikManager;
class PopUpManager;
class Text;

// One entry of the postbox list: what the item is, how much, its message and time left, and the get button
// that uses it. Made from one of the service manager's entry templates for each listed item.
class Mail : public Component {
 public:
  Mail() { SetPhases(0); }

  // Fills the entry: keeps the manager and the item id, writes the time left, the amount line and the
  // message ("null": none, the message line hidden).
  void Init(OrvikManager* orvikManager, const std::string& itemUid, double count, double limitTime, const std::string& msg);
  // The get button: every entry hides its button; a boost entry whose boost runs opens the boost-entry popup
  // and uses nothing; any other entry is used through the manager.
  void ClickGetBtn();
  // Hides the get button (while a use is in flight).
  void MailEventStart();
  // Shows the get button again.
  void MailEventEnd();

  // The time-left text of `seconds`: days then "d ", hours then "h", each only when not 0.
  static std::string LimitTimeText(double seconds);
  // The amount line of an entry of display kind `kindNum` with `title` and `count`.
  static std::string CountLine(int kindNum, const std::string& title, double count);

  BigNumber* _bigNumber = nullptr;
  PopUpManager* _popUpManager = nullptr;
  OrvikManager* _orvikManager = nullptr;
  Text* _title = nullptr;
  Text* _countText = nullptr;
  Text* _msgText = nullptr;
  Text* _limitTimeText = nullptr;
  // 0 title only, 1 big amount, 2 and 4 minutes (2 also marks a boost entry), other values levels.
  int _kindNum = 0;
  // The icon of the boost a boost entry extends, and which explanation its popup gives.
  GameObject* _buffIcon = nullptr;
  bool _2xBuff = false;
  std::string uid;
  GameObject* _btn = nullptr;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::uint64_t startHandler_ = 0;
  std::uint64_t endHandler_ = 0;
};

// The sizer of the postbox list's content rectangle: the height follows the number of entries.
class RectOffset : public Component {
 public:
  RectOffset() { SetPhases(0); }

  // Sets the content's height for `count` entries: count times a factor from -110 (up to 5) to -160
  // (26 and more), as the lower offset; the upper offset 0.
  void MailCount(int count);
  // The factor for `count` entries.
  static float Factor(int count);

  class RectTransform* _rectOffset = nullptr;
  float _height = 0.0f;
};

}  // namespace anvil
