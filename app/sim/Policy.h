#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/sim/Hands.h"

namespace anvil {

// What one look at the game came to.
enum class Turn {
  Acted,   // something was done
  Waited,  // nothing worth doing now
  Leave,   // the player closes the game for this session
};

// How the bots see their sessions and what they have done, for the rows of a run.
struct PlayTally {
  long long makesSpent = 0;
  long long merges = 0;
  long long upgradesBought = 0;
  long long advertsWatched = 0;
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

// A way of playing: each look at the screen does at most one thing, as a person would, through the
// hands only. The habits every player shares are here; the policies pick which of them they follow.
class Policy {
 public:
  virtual ~Policy() = default;

  // The policy's name on the command line.
  virtual std::string Name() const = 0;
  // The game was just opened (or brought back) for a session.
  virtual void StartSession(Hands& hands) { sessionStart_ = hands.Game().GetEngine().FrameCount(); }
  // One look at the screen.
  virtual Turn Play(Hands& hands) = 0;
  // Seconds until the next look, after a look that came to `turn`.
  virtual double Pause(Turn turn) const { return turn == Turn::Acted ? 1.0 : 3.0; }

  // What the policy has done so far.
  const PlayTally& Tally() const { return tally_; }

 protected:
  // Takes what the open popups offer, or closes them; true when one was open.
  bool AnswerPopups(Hands& hands);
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
  // Opens the map and starts the highest chapter opened, when it is not the one being fought.
  bool GoToNewChapter(Hands& hands);

  // Presses and lets the press's effect show (a press animation, a panel opening); false when the
  // button could not be pressed.
  bool PressAndWatch(Hands& hands, const std::string& name);
  // Runs frames a few at a time until `done` holds or `seconds` passed; true when it held.
  bool WaitUntil(Hands& hands, const std::function<bool()>& done, double seconds);
  // Seconds of this session so far.
  double SessionSeconds(Hands& hands) const;

  PlayTally tally_;
  // A map visit that did not change what is fought is tried again after five minutes of play.
  static constexpr uint64_t RETRY_FRAMES = 5 * 60 * 60;

 private:
  uint64_t sessionStart_ = 0;
  int popupLooks_ = 0;
  Retry chapterRetry_;
};

// The policies by name: "idle", "casual", "greedy".
std::unique_ptr<Policy> MakePolicy(const std::string& name);
// The names MakePolicy knows, in the order the help lists them.
const std::vector<std::string>& PolicyNames();

}  // namespace anvil
