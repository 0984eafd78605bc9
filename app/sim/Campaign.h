#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/sim/Hands.h"
#include "app/sim/PlayMinute.h"
#include "app/sim/Policy.h"
#include "app/sim/SimOptions.h"
#include "platform/Clock.h"

namespace anvil {

// When a player's sessions are: each day opens at 08:00 and the sessions are spread evenly over the
// sixteen waking hours (or the whole day when they need it); between them the game is in the background.
struct Schedule {
  int days = 1;
  int sessionsPerDay = 1;
  int sessionMinutes = 1;

  // Seconds from the campaign's start to the opening of session `session` of day `day` (both from 0).
  double SessionStart(int day, int session) const;
  // Seconds of one session.
  double SessionSeconds() const { return sessionMinutes * 60.0; }

  // The first session of a day opens this many hours after midnight.
  static constexpr int FIRST_HOUR = 8;
  static constexpr int WAKING_HOURS = 16;
};

// The clock reading at which every campaign starts: a Monday morning at 08:00.
DateTime CampaignStart();

// One player's campaign on a save folder of its own: the game opened for every session of the schedule,
// played by the policy, put in the background between sessions and closed at the end.
class Campaign {
 public:
  // Starts the game on `saveDir` (which should be empty: a fresh player). Throws std::runtime_error with a
  // message when the game cannot start (a broken table, a save folder that cannot be used).
  Campaign(const SimOptions& options, uint64_t seed, const std::filesystem::path& saveDir);
  ~Campaign();

  // Plays the whole schedule, calling `onMinute` at the end of every minute of play and `onSession` at
  // the end of every session, then quits the game (the quit moment writes the save).
  void Play(const std::function<void(const PlayMinute&)>& onMinute, const std::function<void()>& onSession = {});

  // The caution messages the game answered the bot's gestures with, by number: what the game refused.
  const std::map<int, long long>& Cautions() const { return cautions_; }
  Hands& GetHands() { return *hands_; }
  Policy& GetPolicy() { return *policy_; }
  GameSession& Game() { return *game_; }

 private:
  void PlaySession();
  PlayMinute Sample();
  void TakeLogs();
  void CountCoins();

  Schedule schedule_;
  std::unique_ptr<GameSession> game_;
  std::unique_ptr<Hands> hands_;
  std::unique_ptr<Policy> policy_;
  std::function<void(const PlayMinute&)> onMinute_;
  std::map<int, long long> cautions_;
  long long advertsWatched_ = 0;
  // Coins gained, told apart by their amount: a kill pays the coins of a kill (five of them for a boss).
  double lastCoin_ = 0.0;
  double coinFromKills_ = 0.0;
  double coinFromOther_ = 0.0;
  uint64_t firstFrame_ = 0;
  int day_ = 0;
  int session_ = 0;
};

}  // namespace anvil
