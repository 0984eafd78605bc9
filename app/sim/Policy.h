#pragma once
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/sim/Hands.h"
#include "combat/CombatLimits.h"
#include "upgrades/UpgradeCurrency.h"

namespace anvil {

// What one look at the game came to.
enum class Turn {
  Acted,   // something was done
  Waited,  // nothing worth doing now
  Leave,   // the player closes the game for this session
};

// What a bot has done, for the rows of a run.
struct PlayTally {
  long long makesSpent = 0;
  long long merges = 0;
  long long upgradesBought = 0;
  // The reward layer: flyers tapped, gift cards taken (each also a merge of two stars), slot machine spins.
  long long flyersTapped = 0;
  long long giftCards = 0;
  long long slotSpins = 0;
  // Artifact chests opened with diamonds.
  long long chestsOpened = 0;
};

// A thing a player tries now and then: after a try, not again for a while.
class Retry {
 public:
  // True, and counted as a try, when the last try was at least `frames` frames before `now`.
  bool Due(uint64_t now, uint64_t frames);

 private:
  bool tried_ = false;
  uint64_t at_ = 0;
};

// The diamonds a player has seen come in: each rise of the counter between its own purchases.
class DiamondIncome {
 public:
  // Notes the balance at `day` (days on the clock): a rise since the last note came in.
  void Note(double balance, double day);
  // The balance just after the player spent some.
  void Spent(double balance) { last_ = balance; }
  // Diamonds that came in over the last day on the clock (since the first note, when that is sooner).
  double LastDay(double day) const;

 private:
  bool seen_ = false;
  double last_ = 0.0;
  double earned_ = 0.0;
  // (day, diamonds earned so far) at each note of the last day, and the last note before it.
  std::deque<std::pair<double, double>> notes_;
};

// An upgrade a policy has chosen: the row, and whether it is to be had for an advert instead of paid.
struct UpgradeChoice {
  const UpgradeRow* row = nullptr;
  bool advert = false;
};

// A way of playing: each look at the screen does at most one thing, as a person would, through the
// hands only. The habits every player shares are here; the policies pick which of them they follow.
class Policy {
 public:
  Policy();
  virtual ~Policy();
  Policy(const Policy&) = delete;
  Policy& operator=(const Policy&) = delete;

  // The policy's name on the command line.
  virtual std::string Name() const = 0;
  // The game was just opened (or brought back) for a session of `seconds`.
  virtual void StartSession(Hands& hands, double seconds);
  // One look at the screen.
  virtual Turn Play(Hands& hands) = 0;
  // Seconds until the next look, after a look that came to `turn`.
  virtual double Pause(Turn turn) const { return turn == Turn::Acted ? 1.0 : 3.0; }
  // True for a player who watches the adverts the game offers.
  virtual bool WatchesAdverts() const { return false; }

  // What the policy has done so far.
  const PlayTally& Tally() const { return tally_; }

  // How long a player is busy with one advert.
  static constexpr double ADVERT_SECONDS = 30.0;

 protected:
  // Takes what the open popups offer (adverts too, for a player who watches them), or closes them; true
  // when one was open.
  bool AnswerPopups(Hands& hands);
  // Presses "Claim x2" on an upgrade row that offers its doubling; true when one was claimed.
  bool ClaimDoublings(Hands& hands);
  // Follows the first-play guide's forge button while it shows.
  bool FollowGuide(Hands& hands);
  // Drags one piece of the lowest tier that has two onto the other; true when a drop was made. A board
  // too crowded to pick the pair up is sorted first.
  bool MergeAPair(Hands& hands);
  // Opens a goblin bag on screen when the tab has room.
  bool OpenABag(Hands& hands);
  // Forges on the tab on screen when there are makes and room.
  bool Forge(Hands& hands);
  // Changes to the tab a balanced player would forge on next: room left, the lowest best tier.
  bool ChangeTab(Hands& hands);
  // Changes to another open pocket of the tab when a pair waits there and none on screen.
  bool ChangePocket(Hands& hands);
  // Closes a panel left open (a session that ended in the middle of a visit).
  bool CloseStrayPanel(Hands& hands);
  // Moves to the highest chapter opened when it is not the one fought in, and back a chapter when nothing
  // has died for a while: a chapter given up is tried again once the warrior hits twice as hard.
  bool PickChapter(Hands& hands);
  // Starts chapter `chapter` from the map.
  bool StartChapter(Hands& hands, int chapter);
  // Opens the map through the "more" menu; false (the menu closed again) when it did not open.
  bool OpenMap(Hands& hands) { return OpenFromMore(hands, "MapBtn"); }
  // The bar button that opens an upgrade panel (a MainPanel index); nullptr for other panels.
  static const char* PanelButton(int panel);
  // Closes the open panel with its close button.
  void ClosePanel(Hands& hands);
  // Goes shopping at most once a minute when ChooseUpgrade picks a row: buys what Pick offers in the
  // chosen row's currency, then in the other, opening the panel of each row, up to 20 levels in all, and
  // closes the panel again. With `adverts`, the choice may only be a free level for an advert, asked for at
  // most once a minute as well. True when it went shopping.
  bool BuyUpgrades(Hands& hands, bool adverts = false);
  // The upgrade to have now, or none: the rows Pick offers in each currency, weighed against each other;
  // a free level for an advert only when `adverts` allows it (the default asks for none).
  virtual UpgradeChoice ChooseUpgrade(Hands& hands, bool adverts);
  // The row of `currency` the player buys now, affordable, or none (the default buys nothing).
  virtual const UpgradeRow* Pick(Hands& hands, UpgradeCurrency currency) { return nullptr; }
  // What one more level of a row is worth to this player (1 for every row unless the policy says).
  virtual double LevelValue(const std::string& key) const { return 1.0; }
  // Of a coin row and a diamond row that their balances pay for (either may be none), the one whose level
  // is worth more for the share of its balance it takes.
  UpgradeChoice Weigh(Hands& hands, const UpgradeRow* coin, const UpgradeRow* diamond) const;
  // The diamond row the player saves its diamonds for, or none.
  virtual const UpgradeRow* DiamondGoal(Hands& hands) { return nullptr; }
  // Diamonds not set aside for the goal: none while the goal is affordable (it is bought first) or the
  // diamonds held and a day's income reach it; all of them when they do not, or when there is no goal.
  double SpareDiamonds(Hands& hands);
  // Diamonds were just spent: they are no income.
  void NoteDiamondsSpent(Hands& hands);
  // The free levels left today, as the open free-level offer shows them; 0 when none shows.
  static int FreeLevelsLeft(Hands& hands);
  // Opens the artifact chest with spare diamonds, at most once a minute; true when the panel was opened.
  bool OpenChest(Hands& hands);
  // Switches a bought automatic forge or merge back on; true when one was switched.
  bool SwitchOnAutomatic(Hands& hands);
  // Opens the panel of a button in the "more" menu; false (the menu closed again) when it did not open.
  bool OpenFromMore(Hands& hands, const std::string& button);

  // True when the balance of the row's currency covers its price.
  static bool CanPay(Hands& hands, const UpgradeRow& row);
  // True for a row worth looking at: buyable, and not found out of reach earlier this session.
  bool Available(const UpgradeRow& row) const;
  // Presses and lets the press's effect show (a press animation, a panel opening); false when the
  // button could not be pressed.
  bool PressAndWatch(Hands& hands, const std::string& name);
  bool PressAndWatch(Hands& hands, GameObject& button);
  // Presses an advert button and watches the advert to its end.
  bool WatchAdvert(Hands& hands, const std::string& name);
  bool WatchAdvert(Hands& hands, GameObject& button);
  // Taps the stork or the goblin while one flies over the strip; true when one was tapped.
  bool TapFlyer(Hands& hands);
  // Turns a card of the open gift card view and takes a gift: the card two tiers higher, for its advert,
  // by a player who watches them, else the card turned first. True when a card was turned or taken.
  bool TakeGiftCard(Hands& hands, GameObject& view);
  // For a player who watches adverts: spins the slot machine of the open offline popup and collects the
  // multiplied coins with its advert. True when the machine was played.
  bool PlaySlotMachine(Hands& hands, GameObject& popup);
  // Runs frames a few at a time until `done` holds or `seconds` passed; true when it held.
  bool WaitUntil(Hands& hands, const std::function<bool()>& done, double seconds);
  // Seconds of this session so far, and left.
  double SessionSeconds(Hands& hands) const;
  double SecondsLeft(Hands& hands) const;

  PlayTally tally_;
  // A map visit that did not change what is fought is tried again after five minutes of play.
  static constexpr uint64_t RETRY_FRAMES = 5 * 60 * 60;
  // A player goes shopping for upgrades at most once a minute of play.
  static constexpr uint64_t SHOPPING_FRAMES = 60 * 60;
  // A chapter in which nothing has died for two minutes of play is given up.
  static constexpr uint64_t STUCK_FRAMES = 2 * 60 * 60;
  // A stage whose boss won this many fights in a row is left, for the chapter before.
  static constexpr int LOST_BOSS_FIGHTS = 3;

 private:
  uint64_t sessionStart_ = 0;
  uint64_t sessionEnd_ = 0;
  int popupLooks_ = 0;
  // The fight as last seen (chapter, stage, kills) and the frame at which it last moved on.
  std::array<int, 3> fightSeen_{};
  uint64_t fightMovedAt_ = 0;
  // Boss fights lost in a row on the stage fought, and the handler that counts them.
  int lostBossFights_ = 0;
  uint64_t bossLostHandler_ = 0;
  // The warrior's damage when each chapter was given up; 0 for never.
  std::array<double, CHAPTER_COUNT + 1> givenUpAt_{};
  std::string advertPopup_;
  Retry chapterRetry_;
  Retry shopping_;
  Retry freeLevels_;
  Retry chestVisits_;
  DiamondIncome diamondIncome_;
  // The clock's day on which the free levels' allowance was seen used up; -1 for none.
  int freeLevelsGoneDay_ = -1;
  // Rows whose buy button could not be pressed this session (locked, at the top).
  std::set<std::string> outOfReach_;
};

// The policies by name: "idle", "casual", "greedy"; `adverts` lets the greedy player watch adverts.
std::unique_ptr<Policy> MakePolicy(const std::string& name, bool adverts);
// The names MakePolicy knows, in the order the help lists them.
const std::vector<std::string>& PolicyNames();

}  // namespace anvil
