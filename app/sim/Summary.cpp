/*
 * Boils the rows of many runs down to one JSON object. Two questions are asked of the runs: when a
 * condition first held, which Milestone answers with the first matching row of each run, and where
 * a figure stood at the end, which AtEnd answers from the last row. Both gather one number for
 * each run that has one, pass them to SpreadOf and write the result with ToJson. Summarize only
 * supplies the conditions and figures, so a new entry usually needs one more lambda.
 */
#include "app/sim/Summary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "combat/CombatLimits.h"

namespace anvil {
namespace {

// Indexed by kind, like bestTier in the rows and kBestNames below. The names become JSON keys, so
// the order of both lists must match that of the tiers.
constexpr std::array<const char*, KIND_COUNT> kKindNames = {"weapon", "shield", "helm", "pet"};
constexpr std::array<const char*, KIND_COUNT> kBestNames = {"best_weapon", "best_shield", "best_helm", "best_pet"};

// Needs at least one value, in ascending order: with none, size() - 1 would wrap around. The
// position q * (n - 1) may fall between two neighbours, and the result is interpolated: for 10,
// 20, 40, 80 and q 0.25 the position is 0.75, which gives 10 + 10 * 0.75 = 17.5.
double Quantile(const std::vector<double>& sorted, double q) {
  const double at = q * static_cast<double>(sorted.size() - 1);
  const size_t low = static_cast<size_t>(std::floor(at));
  // Held to the last index, so that a single value is its own neighbour and each quantile equals
  // it.
  const size_t high = std::min(low + 1, sorted.size() - 1);
  return sorted[low] + (sorted[high] - sorted[low]) * (at - static_cast<double>(low));
}

// A spread over no runs has no figures: each is null, never a 0 that would read as day 0.
nlohmann::json ToJson(const Spread& s) {
  if (s.count == 0) return {{"median", nullptr}, {"p25", nullptr}, {"p75", nullptr}, {"min", nullptr}, {"max", nullptr}};
  return {{"median", s.median}, {"p25", s.p25}, {"p75", s.p75}, {"min", s.min}, {"max", s.max}};
}

// When the runs first reached something: how many did, and when in days and in minutes of play.
nlohmann::json Milestone(const std::vector<std::vector<PlayMinute>>& runs,
                         const std::function<bool(const PlayMinute&)>& reached) {
  // Runs that never got there add nothing, so the figures must be read together with
  // runs_reaching. Of 10 runs, 4 that arrive on days 2, 3, 5 and 9 give runs_reaching 4 and a
  // median of 4.
  std::vector<double> days, minutes;
  for (const auto& rows : runs) {
    if (auto at = FirstRow(rows, reached)) {
      days.push_back(rows[*at].days);
      minutes.push_back(static_cast<double>(rows[*at].minute));
    }
  }
  return {{"runs_reaching", days.size()}, {"days", ToJson(SpreadOf(days))}, {"play_minutes", ToJson(SpreadOf(minutes))}};
}

// Where the runs ended, for one figure of the last row.
nlohmann::json AtEnd(const std::vector<std::vector<PlayMinute>>& runs, const std::function<double(const PlayMinute&)>& figure) {
  std::vector<double> values;
  for (const auto& rows : runs) {
    // A run without rows has no end, and is left out rather than counted as 0.
    if (!rows.empty()) values.push_back(figure(rows.back()));
  }
  return ToJson(SpreadOf(values));
}

}  // namespace

bool Reached(const PlayMinute& row, int chapter) {
  // Chapters count from 1 and bestStage from 0; a number outside the range answers false instead
  // of reading past the array.
  if (chapter < 1 || chapter > CHAPTER_COUNT) return false;
  return row.bestStage[static_cast<size_t>(chapter - 1)] >= 2;
}

// Takes the values by copy because it sorts them.
Spread SpreadOf(std::vector<double> values) {
  Spread s;
  s.count = static_cast<int>(values.size());
  // Quantile cannot work on an empty list; the count of 0 makes ToJson write nulls.
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  s.min = values.front();
  s.max = values.back();
  s.median = Quantile(values, 0.5);
  s.p25 = Quantile(values, 0.25);
  s.p75 = Quantile(values, 0.75);
  return s;
}

nlohmann::json Summarize(const SimOptions& options, const std::vector<std::vector<PlayMinute>>& runs) {
  nlohmann::json out;
  out["policy"] = options.policy;
  out["days"] = options.days;
  out["sessions_per_day"] = options.sessionsPerDay;
  out["session_minutes"] = options.sessionMinutes;
  out["adverts"] = options.adverts;
  out["first_seed"] = options.seed;
  out["runs"] = runs.size();
  // Taken from the last row of the first run alone; 0 when there is no such row.
  out["play_minutes"] = runs.empty() || runs.front().empty() ? 0 : runs.front().back().minute;

  nlohmann::json chapters = nlohmann::json::array();
  for (int chapter = 1; chapter <= CHAPTER_COUNT; ++chapter) {
    const size_t c = static_cast<size_t>(chapter - 1);
    chapters.push_back(
        {{"chapter", chapter},
         {"opened", Milestone(runs, [chapter](const PlayMinute& r) { return r.chaptersOpen >= chapter; })},
         {"reached", Milestone(runs, [chapter](const PlayMinute& r) { return Reached(r, chapter); })},
         {"best_stage_at_end", AtEnd(runs, [c](const PlayMinute& r) { return r.bestStage[c]; })}});
  }
  out["chapters"] = chapters;

  nlohmann::json tiers;
  for (int kind = 0; kind < KIND_COUNT; ++kind) {
    const size_t k = static_cast<size_t>(kind);
    // Tier 1 is no milestone, so a kind that never rose above it gets an empty list. If the best
    // of any run is 4, the list holds tiers 2, 3 and 4.
    int highest = 1;
    for (const auto& rows : runs) {
      for (const PlayMinute& r : rows) highest = std::max(highest, r.bestTier[k]);
    }
    nlohmann::json list = nlohmann::json::array();
    for (int tier = 2; tier <= highest; ++tier) {
      // At least the tier, not exactly it: when a run goes from 3 to 5 between two rows, tiers 4
      // and 5 both date from the second row.
      nlohmann::json m = Milestone(runs, [k, tier](const PlayMinute& r) { return r.bestTier[k] >= tier; });
      m["tier"] = tier;
      list.push_back(std::move(m));
    }
    tiers[kKindNames[k]] = list;
  }
  out["tiers"] = tiers;

  // Each figure is spread over the runs on its own, so the medians side by side need not come from
  // the same run.
  nlohmann::json end;
  end["coin"] = AtEnd(runs, [](const PlayMinute& r) { return r.coin; });
  end["diamond"] = AtEnd(runs, [](const PlayMinute& r) { return r.diamond; });
  end["chapter"] = AtEnd(runs, [](const PlayMinute& r) { return r.chapter; });
  end["stage"] = AtEnd(runs, [](const PlayMinute& r) { return r.stage; });
  end["chapters_open"] = AtEnd(runs, [](const PlayMinute& r) { return r.chaptersOpen; });
  for (int kind = 0; kind < KIND_COUNT; ++kind) {
    const size_t k = static_cast<size_t>(kind);
    end[kBestNames[k]] = AtEnd(runs, [k](const PlayMinute& r) { return r.bestTier[k]; });
  }
  end["warrior_level"] = AtEnd(runs, [](const PlayMinute& r) { return r.warriorLevel; });
  end["makes_spent"] = AtEnd(runs, [](const PlayMinute& r) { return static_cast<double>(r.makesSpent); });
  end["merges"] = AtEnd(runs, [](const PlayMinute& r) { return static_cast<double>(r.merges); });
  end["upgrades_bought"] = AtEnd(runs, [](const PlayMinute& r) { return static_cast<double>(r.upgradesBought); });
  end["adverts_watched"] = AtEnd(runs, [](const PlayMinute& r) { return static_cast<double>(r.advertsWatched); });
  end["coin_from_kills"] = AtEnd(runs, [](const PlayMinute& r) { return r.coinFromKills; });
  end["coin_from_other"] = AtEnd(runs, [](const PlayMinute& r) { return r.coinFromOther; });
  out["end"] = end;
  return out;
}

}  // namespace anvil
