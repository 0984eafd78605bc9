#pragma once
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "board/EquipKind.h"
#include "combat/CombatLimits.h"

namespace anvil {

// One row of a run: the game at the end of a minute of play.
struct PlayMinute {
  long long minute = 0;     // minutes of play so far
  double days = 0.0;        // days on the clock since the campaign's start
  int day = 1;              // the day of the session, from 1
  int session = 1;          // the session of the day, from 1
  std::string clock;        // the game's clock
  double coin = 0.0;
  double diamond = 0.0;
  int chapter = 1;          // the chapter fought in
  int stage = 1;
  int chaptersOpen = 1;
  // The best stage reached in each chapter (index chapter - 1): 0 for a chapter never entered, 1 for one
  // entered whose first stage is not cleared yet.
  std::array<int, CHAPTER_COUNT> bestStage{};
  std::array<int, KIND_COUNT> bestTier{};
  int warriorLevel = 0;
  long long makesSpent = 0;
  long long merges = 0;
  long long upgradesBought = 0;
  long long advertsWatched = 0;
  // Coins gained so far: from monsters killed, and from everything else (storks, time away, adverts, ...).
  double coinFromKills = 0.0;
  double coinFromOther = 0.0;
};

// The header line of a run's CSV file and one row in the same columns.
std::string PlayMinuteHeader();
std::string PlayMinuteLine(const PlayMinute& row);
// The rows of a run's CSV file; throws std::runtime_error naming the file and line of a row it cannot read.
std::vector<PlayMinute> ReadPlayMinutes(const std::filesystem::path& csv);

}  // namespace anvil
