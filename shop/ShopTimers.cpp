/*
 * Runs three clocks through one shared coroutine, CountDown; each clock brings its own seconds
 * field, step length, tick handler and end handler. Within a step the field stands still, so code
 * that needs the present value calls Left, which takes off the part of the step already spent.
 * TimeSave writes those values; TimeLoad, CheckVipStork and PauseOnLoad read them back less the
 * time away, and treat under one second as ended. The daily VIP reward has no clock of its own: it
 * follows from comparing vipDay with the days of VIP left.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "board/GameManager.h"
#include "combat/PlayerState.h"
#include "persistence/SaveLoadData.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/UiText.h"
#include "shop/ShopBuff.h"
#include "shop/ShopManager.h"
#include "upgrades/WarriorUpgrade.h"

namespace anvil {
namespace {

void Show(GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

}  // namespace

std::string ShopManager::WarriorTimeText(float time) {
  const long days = time > 0.0f ? static_cast<long>(std::floor(time / DAY)) : 0;
  return std::to_string(days) + "d";
}

// Hours are not wrapped into days: the full offer of 259200 seconds reads "72:00:00".
std::string ShopManager::StarterTimeText(float seconds) {
  const long r = seconds > 0.0f ? static_cast<long>(std::floor(seconds)) : 0;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02ld:%02ld:%02ld", r / 3600, (r % 3600) / 60, r % 60);
  return buffer;
}

// Rounds down to the larger unit: 90000 seconds give "1d", 7200 give "2h", and 1800 give an empty
// label although VIP still runs.
std::string ShopManager::VipTimeText(float seconds) {
  if (seconds <= 0.0f) return "";
  const long days = static_cast<long>(std::floor(seconds / DAY));
  if (days > 0) return std::to_string(days) + "d";
  const long hours = static_cast<long>(std::floor(seconds / 3600.0f));
  return hours > 0 ? std::to_string(hours) + "h" : std::string();
}

// With 3600 in the field and 20 seconds of the step gone, this returns 3580. A clock without a
// routine has no step to account for, so its field is the answer as it stands.
float ShopManager::Left(const Countdown& clock) const {
  const float remain = std::max(*clock.remain, 0.0f);
  if (!RoutineRunning(clock.routine)) return remain;
  const double spent = GetEngine().Time() - clock.stepStart;
  return std::clamp(remain - static_cast<float>(spent), 0.0f, remain);
}

// Code that has just rewritten the field from Left or from the save must pass `restart`: the old
// step's start would otherwise have its elapsed time taken off the new value a second time.
void ShopManager::Run(Countdown& clock, bool restart) {
  if (RoutineRunning(clock.routine)) {
    if (!restart) return;
    StopRoutine(clock.routine);
  }
  clock.routine = StartRoutine(CountDown(clock));
}

Routine ShopManager::CountDown(Countdown& clock) {
  while (*clock.remain >= 1.0f) {
    // The step starts before the label is drawn: the label reads the time left from the step's start.
    clock.stepStart = GetEngine().Time();
    (this->*clock.tick)();
    // The last step is cut to what is left, so the clock ends on time: 90 seconds with a step of
    // 60 wait 60, then 30.
    const float step = std::min(*clock.step, *clock.remain);
    co_await Wait(step);
    // Ended meanwhile from elsewhere (a bought starter offer): nothing more to count.
    if (*clock.remain <= 0.0f) co_return;
    *clock.remain -= step;
  }
  *clock.remain = 0.0f;
  // Cleared before the end handler runs, because the handlers call StopRoutine on this id and
  // would otherwise stop the very routine that is calling them.
  clock.routine = {};
  (this->*clock.end)();
}

float ShopManager::SecondsAway(const SaveData& saveData, float fallback) const {
  if (_saveLoadData) return static_cast<float>(_saveLoadData->SecondsAway(saveData));
  return std::max(fallback, 0.0f);
}

// Callers rely on the difference between the two results: nullopt leaves a countdown untouched,
// while 0 makes them treat it as ended. The isfinite test is needed because NaN would pass both
// comparisons.
std::optional<float> ShopManager::StoredSeconds(const SaveData& saveData, const char* tag) const {
  if (!saveData.Exists(tag)) return std::nullopt;
  const auto value = saveData.GetFloat(tag);
  if (!value || !std::isfinite(*value) || *value > MAX_STORED_SECONDS) {
    Log::Warning(std::string("shop tag ") + tag + " is damaged; its countdown counts as ended");
    return 0.0f;
  }
  if (*value < 0.0f) {
    Log::Warning(std::string("shop tag ") + tag + " holds a negative time; its countdown counts as ended");
    return 0.0f;
  }
  return *value;
}

// The starter offer.

void ShopManager::ShowStarter() {
  if (starterTimerText) starterTimerText->SetText(StarterTimeText(StarterLeft()));
}

void ShopManager::StartStarterCountdown() {
  if (starterRemainTime < 1.0f) return;
  Show(starterClock, true);
  if (starterTimerText) Show(&starterTimerText->gameObject(), true);
  Run(starter_);
}

void ShopManager::EndStarter() { EndSpecial(false); }

// Zero is saved rather than the tag deleted: TimeLoad skips an absent tag, and the field would
// then keep its initial three days. The zeroed field also tells a waiting CountDown to quit.
void ShopManager::EndSpecial(bool pay) {
  StopRoutine(starter_.routine);
  if (!pay) {
    Show(starterClock, false);
    if (starterTimerText) Show(&starterTimerText->gameObject(), false);
  }
  starterRemainTime = 0.0f;
  SaveTag("SpT", 0.0f);
}

// VIP.

int ShopManager::VipDaysLeft() const {
  const float left = VipLeft();
  // Rounds up, so 90000 seconds (a day and an hour) count as 2 days.
  return left > 0.0f ? static_cast<int>(std::ceil(left / DAY)) : 0;
}

bool ShopManager::VipRewardDue() const {
  if (!_gameManager || !_gameManager->_vip) return false;
  const int days = VipDaysLeft();
  // A reward is due while as many rewards as days remain. With 30 days and vipDay 30 it is due;
  // claiming leaves 29, and it falls due again once the time left drops to 29 days.
  return days > 0 && vipDay >= days;
}

void ShopManager::RefreshVipButton() {
  const bool due = VipRewardDue();
  // One reward per day left: the rewards of days gone by unclaimed lapse.
  if (due && vipDay > VipDaysLeft()) SetVipFlag(VipDaysLeft());
  Show(vipGetBuffBtn, due);
}

void ShopManager::ShowVip() {
  const std::string label = VipTimeText(VipLeft());
  for (Text* text : vipTimerText) {
    if (text) text->SetText(label);
  }
  // Refreshing on each tick is what brings the button back when a day boundary passes while the
  // game is open.
  RefreshVipButton();
}

void ShopManager::StartVipCountdown() { Run(vip_); }

void ShopManager::SetVip(bool first, float time) {
  // Read before the game manager's SetVip call below, so that it reflects the state before this
  // call.
  const bool wasOn = _gameManager && _gameManager->_vip && VipLeft() >= 1.0f;
  if (_gameManager) _gameManager->SetVip(true);
  Show(vipIcon, true);
  Show(vipTimerIcon, true);
  Show(vipLockBtn, true);
  Show(_bestVipIcon, false);
  if (first) {
    // A purchase adds a whole period, and its daily rewards, to whatever time is left.
    const int periodDays = static_cast<int>(std::lround(storkMaxTime / DAY));
    // Rewards of an earlier, ended VIP are dropped. With 2.5 days left and vipDay 3, today's
    // reward is still open: 33 rewards then meet 32.5 days, counted as 33, and it stays due. Had
    // it been claimed, 32 against 33 would keep it closed.
    const int unclaimed = wasOn ? std::min(vipDay, VipDaysLeft()) : 0;
    // Capped because StoredSeconds reads anything larger as damaged, which would end VIP at the
    // next load.
    storkRemainTime = std::min(VipLeft() + storkMaxTime, MAX_STORED_SECONDS);
    SetVipFlag(unclaimed + periodDays);
    SaveTag("STRT", storkRemainTime);
    Run(vip_, true);
  } else {
    // Restoring changes neither the reward count nor the saved tag.
    storkRemainTime = std::clamp(time, 0.0f, MAX_STORED_SECONDS);
    Run(vip_);
  }
  ShowVip();
}

void ShopManager::EndVip() {
  StopRoutine(vip_.routine);
  storkRemainTime = 0.0f;
  if (_gameManager) _gameManager->SetVip(false);
  // Without the tag CheckVipStork returns at once, so VIP stays off at the next load.
  DeleteTag("STRT");
  Show(vipIcon, false);
  Show(vipTimerIcon, false);
  Show(vipLockBtn, false);
  Show(vipGetBuffBtn, false);
  for (Text* text : vipTimerText) {
    if (text) text->SetText("");
  }
  Show(_bestVipIcon, _playerState && _playerState->_starterSpeed == STARTER_SPEED);
}

void ShopManager::CheckVipStork(const SaveData& saveData) {
  const auto stored = StoredSeconds(saveData, "STRT");
  if (!stored) return;
  // A damaged tag arrives here as 0, falls below one second and is deleted along with the expired
  // ones.
  const float left = *stored - SecondsAway(saveData, 0.0f);
  if (left >= 1.0f) {
    SetVip(false, left);
  } else {
    DeleteTag("STRT");
  }
}

void ShopManager::SetVipFlag(int day) {
  vipDay = std::max(day, 0);
  SaveTag("VIpDay", vipDay);
}

// Reads the store directly, under the save name plus the tag. A missing store or tag leaves vipDay
// unchanged.
void ShopManager::GetVipFlag() {
  auto* store = GetEngine().Service<SaveFileStore>();
  if (!store) return;
  const std::string address = _saveFileName + "VIpDay";
  if (!store->Exists(address)) return;
  const auto day = store->ReadInt(address);
  if (day && *day >= 0) {
    vipDay = *day;
  } else {
    Log::Warning("shop tag VIpDay is damaged; no VIP reward days are counted");
    vipDay = 0;
  }
}

void ShopManager::SetNowVipFlag() {
  if (!VipRewardDue()) {
    Log::Info("no VIP reward is due today");
    return;
  }
  // One below today's count closes the reward until another day has passed: at 29.4 days left,
  // counted as 30, vipDay becomes 29.
  SetVipFlag(VipDaysLeft() - 1);
  Show(vipGetBuffBtn, false);
}

bool ShopManager::ClaimVipReward() {
  RefreshVipButton();
  if (!VipRewardDue()) {
    Log::Info("the VIP reward was already taken today, or VIP is off");
    return false;
  }
  // Marked as taken before anything is granted, so a repeated claim finds nothing due; SaveGrant
  // then writes the mark and the grants together.
  SetNowVipFlag();
  if (_gameManager) {
    _gameManager->AddDiamond(VIP_REWARD_DIAMONDS);
    _gameManager->SaveDiamond();
    FlyDiamonds(3);
  }
  for (ShopBuff* offer : _shopBuffs) {
    if (offer) offer->MailUpgrade(VIP_REWARD_BOOST_MINUTES);
  }
  SaveGrant();
  return true;
}

void ShopManager::MailStorkReward(float doubleTime) {
  if (!std::isfinite(doubleTime) || doubleTime <= 0.0f) {
    Log::Warning("a VIP-time gift of no time was ignored");
    return;
  }
  // The gift is in minutes and the field in seconds: 30 adds 1800. Starting from VipLeft keeps the
  // spent part of the running step from being given back.
  storkRemainTime = std::min(VipLeft() + doubleTime * 60.0f, MAX_STORED_SECONDS);
  SaveTag("STRT", storkRemainTime);
  Run(vip_, true);
  if (_gameManager && _gameManager->_vip) ShowVip();
}

// The warrior buff.

void ShopManager::ShowWarriorBuff() {
  if (warriorBuffTimerText) warriorBuffTimerText->SetText(WarriorTimeText(WarriorBuffLeft()));
}

void ShopManager::StartWarriorCountdown() { Run(warrior_); }

void ShopManager::EndWarriorBuff() { SetWarriorPack(false); }

// To start the buff, set warriorBuffRemainTime first: CountDown ends at once on less than a
// second, and its end handler calls back here with false.
void ShopManager::SetWarriorPack(bool buy) {
  if (buy) {
    if (_gameManager) _gameManager->SetWarriorPack(true);
    StartWarriorCountdown();
    ShowWarriorBuff();
    if (_playerState && _playerState->_warriorBuy[7]) Show(_packs[2], false);
  } else {
    StopRoutine(warrior_.routine);
    if (_gameManager) _gameManager->SetWarriorPack(false);
    // Zero is written only for a spent buff; a rest such as 0.4 seconds stays in the field and in
    // its tag.
    if (warriorBuffRemainTime <= 0.0f) {
      warriorBuffRemainTime = 0.0f;
      SaveTag("MkBT", 0.0f);
    }
    ShowWarriorBuff();
  }
  // The star rows count the pack in their base: they apply their level again.
  for (WarriorUpgrade* row : {_makeStar, _combineStar}) {
    if (row) row->Upgrade(false);
  }
}

// Saving and time away.

void ShopManager::TimeSave() {
  // Saves Left instead of the field, which can lag by up to a step: 3600 in the buff's field, 45
  // seconds into its step, is saved as 3555. Ended clocks are skipped, leaving their tags as the
  // end handlers set them.
  if (starterRemainTime != 0.0f) SaveTag("SpT", StarterLeft());
  if (storkRemainTime > 0.0f) SaveTag("STRT", VipLeft());
  if (warriorBuffRemainTime > 0.0f) SaveTag("MkBT", WarriorBuffLeft());
}

void ShopManager::TimeLoad(const SaveData& saveData, float time) {
  const float away = SecondsAway(saveData, time);
  if (const auto starter = StoredSeconds(saveData, "SpT")) {
    if (*starter <= 0.0f) {
      // A stored zero means the offer is over; the purchase tag decides whether its clock stays
      // shown.
      EndSpecial(saveData.Exists("SpBuy"));
    } else {
      // With 5000 seconds saved and 3600 away, the offer resumes at 1400.
      starterRemainTime = *starter - away;
      if (starterRemainTime >= 1.0f) {
        StartStarterCountdown();
      } else {
        EndSpecial(false);
      }
    }
  }
  if (const auto buff = StoredSeconds(saveData, "MkBT")) {
    warriorBuffRemainTime = std::max(*buff - away, 0.0f);
    SetWarriorPack(warriorBuffRemainTime >= 1.0f);
  }
  // Comes after the countdowns are settled, since ending or starting them can change which packs
  // are shown.
  SetShopPosPannel();
}

// The tags must date from the same save as the exit time, or the time away is taken from the wrong
// value. Each clock must also still have time in memory, so a leftover tag can't revive one that
// has ended.
void ShopManager::PauseOnLoad(const SaveData& saveData, float time) {
  const float away = SecondsAway(saveData, time);
  if (const auto starter = StoredSeconds(saveData, "SpT"); starter && *starter != 0.0f && starterRemainTime > 0.0f) {
    starterRemainTime = *starter - away;
    if (starterRemainTime >= 1.0f) {
      Run(starter_, true);
    } else {
      EndSpecial(false);
    }
  }
  if (const auto buff = StoredSeconds(saveData, "MkBT"); buff && *buff > 0.0f && warriorBuffRemainTime > 0.0f) {
    warriorBuffRemainTime = std::max(*buff - away, 0.0f);
    if (warriorBuffRemainTime >= 1.0f) {
      Run(warrior_, true);
      ShowWarriorBuff();
    } else {
      SetWarriorPack(false);
    }
  }
  // VIP loses the time in the background too.
  if (const auto vip = StoredSeconds(saveData, "STRT"); vip && *vip > 0.0f && storkRemainTime > 0.0f) {
    storkRemainTime = *vip - away;
    if (storkRemainTime >= 1.0f) {
      // A fresh step is needed because the time away already covers the pause; the old step's
      // start lies before it.
      Run(vip_, true);
      if (_gameManager && _gameManager->_vip) ShowVip();
    } else {
      EndVip();
    }
  }
}

}  // namespace anvil
