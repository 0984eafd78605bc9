#pragma once
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/sim/PlayMinute.h"
#include "app/sim/SimOptions.h"

namespace anvil {

// The middle and the spread of a set of numbers, over the runs that have one.
struct Spread {
  int count = 0;
  double median = 0.0, p25 = 0.0, p75 = 0.0, min = 0.0, max = 0.0;
};

// The spread of `values` (quartiles interpolated between neighbours); count 0 for none.
Spread SpreadOf(std::vector<double> values);

// The first row of a run at which `reached` holds, or none.
template <typename Reached>
std::optional<size_t> FirstRow(const std::vector<PlayMinute>& rows, Reached reached) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (reached(rows[i])) return i;
  }
  return std::nullopt;
}

// True once the row's player has cleared the first stage of `chapter`: its best stage there is 2 or more.
// A chapter entered and lost at once does not count as reached, nor one passed over by a chapter jump.
bool Reached(const PlayMinute& row, int chapter);

// The summary across the runs (each a run's rows): when each chapter and each tier of every kind was
// first reached (a chapter also when the map opened it, and its best stage at the end), in days on the
// clock and in minutes of play, and where the runs ended. A milestone no run reached has runs_reaching 0
// and null figures. Keys are snake_case, as the columns of the rows are.
nlohmann::json Summarize(const SimOptions& options, const std::vector<std::vector<PlayMinute>>& runs);

}  // namespace anvil
