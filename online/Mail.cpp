/*
 * Fills a postbox entry's texts and ties its get button to two static events that the enabled
 * entries share. A click raises the start event, which hides the buttons of the enabled entries,
 * then leads to a popup or to the manager; the end event shows the buttons again. The list's
 * height is worked out separately, from the entry count alone.
 */
#include "online/Mail.h"

#include <cmath>

#include "board/BigNumberText.h"
#include "online/OrvikManager.h"
#include "platform/GameObject.h"
#include "platform/RectTransform.h"
#include "platform/UiText.h"
#include "ui/PopUpManager.h"

namespace anvil {

namespace {

// Cuts the fraction off, so 2.9 gives "2"; infinities and not-a-number have no integer form and
// give "0".
std::string Whole(double value) {
  if (!std::isfinite(value)) return "0";
  return std::to_string(static_cast<long long>(value));
}

}  // namespace

std::string Mail::LimitTimeText(double seconds) {
  // 90000 seconds gives "1d 1h", exactly one day gives "1d " with its trailing space, and less
  // than an hour gives an empty text.
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  const long long total = static_cast<long long>(seconds);
  const long long days = total / 86400;
  const long long hours = total % 86400 / 3600;
  std::string text;
  if (days != 0) text += std::to_string(days) + "d ";
  if (hours != 0) text += std::to_string(hours) + "h";
  return text;
}

std::string Mail::CountLine(int kindNum, const std::string& title, double count) {
  switch (kindNum) {
    case 0: return title;
    case 1: return FormatBigNumber(count) + " " + title;
    case 2:
    case 4: return title + " (" + Whole(count) + "m)";
    default: return title + " (" + Whole(count) + "Lv)";
  }
}

void Mail::Init(OrvikManager* orvikManager, const std::string& itemUid, double count, double limitTime,
                const std::string& msg) {
  _orvikManager = orvikManager;
  uid = itemUid;
  if (_limitTimeText) _limitTimeText->SetText(LimitTimeText(limitTime));
  // The line is built from the title already on the entry, so the title must be set before Init.
  if (_countText) _countText->SetText(CountLine(_kindNum, _title ? _title->GetText() : std::string(), count));
  if (_msgText) {
    if (msg != "null") {
      _msgText->SetText(msg);
      _msgText->gameObject().SetActive(true);
    } else {
      _msgText->gameObject().SetActive(false);
    }
  }
}

void Mail::OnEnable() {
  // The ids are kept so that OnDisable removes exactly these handlers and a disabled entry is no
  // longer called.
  startHandler_ = OrvikManager::OrvikMailEventStart.Add(this, [this] { MailEventStart(); });
  endHandler_ = OrvikManager::OrvikMailEventEnd.Add(this, [this] { MailEventEnd(); });
}

void Mail::OnDisable() {
  OrvikManager::OrvikMailEventStart.Remove(startHandler_);
  OrvikManager::OrvikMailEventEnd.Remove(endHandler_);
}

void Mail::MailEventStart() {
  if (_btn) _btn->SetActive(false);
}

void Mail::MailEventEnd() {
  if (_btn) _btn->SetActive(true);
}

void Mail::ClickGetBtn() {
  // Raised before the branch, so the popup path hides the buttons too.
  OrvikManager::OrvikMailEventStart.Raise();
  if (_kindNum == 2 && _buffIcon && _buffIcon->ActiveSelf()) {
    if (_popUpManager) _popUpManager->BuffMailClick(!_2xBuff);
    return;
  }
  if (_orvikManager) _orvikManager->PostboxItemUse(uid, this);
}

float RectOffset::Factor(int count) {
  if (count >= 26) return -160.0f;
  if (count >= 21) return -150.0f;
  if (count >= 16) return -140.0f;
  if (count >= 11) return -130.0f;
  if (count >= 6) return -120.0f;
  return -110.0f;
}

void RectOffset::MailCount(int count) {
  // One factor covers the whole count: 5 entries give 5 * -110 = -550, 6 give 6 * -120 = -720.
  _height = static_cast<float>(count) * Factor(count);
  if (_rectOffset) {
    _rectOffset->SetOffsetMin({0.0f, _height});
    _rectOffset->SetOffsetMax({0.0f, 0.0f});
  }
}

}  // namespace anvil
