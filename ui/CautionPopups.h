#pragma once
#include <string>

#include "platform/Log.h"

namespace anvil {

// The caution messages: an action was refused, or the game tells the player what happens. Each number
// shows the text variant of the same number in the caution popup.
enum CautionNumber : int {
  CAUTION_NOT_ENOUGH_COINS = 0,     // an upgrade costs more coins than there are
  CAUTION_NOT_ENOUGH_DIAMONDS = 1,  // a purchase costs more diamonds than there are
  CAUTION_TAB_FULL = 2,             // the pockets of the current tab are full
  CAUTION_BOSS_STAGE = 3,           // the boss of the stage comes next
  CAUTION_STAGE_LOST = 4,           // the boss fight was lost and the warrior goes back
  CAUTION_BAG_FULL = 5,             // the pocket a piece was dropped on is full
  CAUTION_DUNGEON_OVER = 6,         // the dungeon time is over
  CAUTION_POCKET_CLOSED = 7,        // sorting needs a pocket that is not open yet
  CAUTION_WARRIOR_IN_USE = 8,       // the selected warrior is already the current one
  CAUTION_ADVERT_FAILED = 9,        // the rewarded advert failed
  CAUTION_CHEST_NEEDS_LEVEL = 10,   // the chest's artifacts left come out only at a higher warrior level
  CAUTION_DIAMONDS_FULL = 11,       // diamonds bought would pass the most a player can hold
};
// How many caution messages there are.
inline constexpr int CAUTION_COUNT = 12;

// The failure messages: something outside the game (a network, a store, a service) failed.
enum FailureNumber : int {
  FAIL_ADVERT = 0,        // an ad network advert failed or was not finished
  FAIL_NO_NETWORK = 1,    // there is no network connection
  FAIL_PURCHASE = 2,      // a purchase failed
  FAIL_COUPON = 3,        // the coupon was refused
  FAIL_BACKEND = 4,       // a backend request failed or timed out, or an unknown gift code arrived
  FAIL_SOCIAL_LOGIN = 5,  // the social login failed
};
// How many failure messages there are.
inline constexpr int FAIL_COUNT = 6;

// The boxes of the dungeon popup.
enum DungeonBox : int {
  DUNGEON_LOCKED = 0,  // the pet is not strong enough yet
  DUNGEON_OPEN = 1,    // a visit may start (or goes on): the enter button
  DUNGEON_CLOSED = 2,  // no time left: when it opens again, and a visit for diamonds
};

// The numbered caution popups (0..9) of the interface, reached as `engine.Service<ICautionPopups>()`.
class ICautionPopups {
 public:
  virtual ~ICautionPopups() = default;
  // Shows caution popup `number`; called when an action is refused or an advert failed.
  virtual void ShowCaution(int number) = 0;
  // Shows failure popup `number`; called when something outside the game failed (a payment unanswered).
  virtual void ShowFailure(int number) = 0;
};

// An engine service that passes caution popups on to a target living in a scene (the popup manager),
// since the engine owns its services and a scene owns its components. The target sets itself when it is
// created and clears itself when it is destroyed.
class CautionPopupsRelay final : public ICautionPopups {
 public:
  // Sets the component that shows the popups, or nullptr when it goes away.
  void SetTarget(ICautionPopups* target) { target_ = target; }
  ICautionPopups* Target() const { return target_; }
  // Passes the popup on; without a target it is written to the log instead.
  void ShowCaution(int number) override {
    if (target_) {
      target_->ShowCaution(number);
    } else {
      Log::Warning("caution popup " + std::to_string(number) + " not shown: no popup manager");
    }
  }
  void ShowFailure(int number) override {
    if (target_) {
      target_->ShowFailure(number);
    } else {
      Log::Warning("failure popup " + std::to_string(number) + " not shown: no popup manager");
    }
  }

 private:
  ICautionPopups* target_ = nullptr;
};

}  // namespace anvil
