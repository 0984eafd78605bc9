#pragma once
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/CSVReader.h"
#include "platform/TextResources.h"

namespace anvil {

// A packaged data table that is missing or malformed; the game reports the message and stops at start.
class DataTableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The tier chances of star merges, read from the data table "StarTable" and checked when loaded.
//
// Layout: a first column "Row" holding 0, 1, 2, ... (the row's distance below the highest candidate
// tier), then columns "Rank0".."Rank24". Column "Rank" + k serves a draw among k + 1 candidate tiers and
// uses rows 0..k: row i stands for the tier i below the highest candidate and holds the cumulative chance,
// per million, of drawing that tier or one above it. So each used column rises (never falls) down to
// exactly 1000000 in row k, and its cells below row k stay empty. A roll b in 1..1000000 picks the first
// row whose threshold is at least b.
class StarTable {
 public:
  // Name of the text resource the table is read from.
  static constexpr std::string_view RESOURCE = "StarTable";
  // Name of the first column, which numbers the rows.
  static constexpr std::string_view ROW_COLUMN = "Row";
  // Most candidate tiers a star merge chooses from (and number of Rank columns and of rows).
  static constexpr int MAX_CANDIDATES = 25;
  // Rolls run from 1 to this; every used column ends at it.
  static constexpr int ROLL_MAX = 1000000;

  // Reads and checks "StarTable" from the packaged resources; throws DataTableError when missing or malformed.
  static StarTable Load(const TextResources& resources);
  // Checks and keeps a table's text; `fileName` names the file in error messages ("StarTable.csv:7: ...").
  static StarTable FromText(std::string_view text, const std::string& fileName = "StarTable.csv");

  // Name of the column read for a draw among `candidateCount` tiers: "Rank" + (candidateCount - 1).
  static std::string ColumnName(int candidateCount);
  // Lowest candidate tier of a star merge when `top` is the highest tier reached and `defaultTier` the
  // kind's lowest tier: at most 25 tiers, top − 24 upwards, never below 1 nor below `defaultTier`.
  static int LowestCandidate(int top, int defaultTier);

  // The row a roll picks among `candidateCount` tiers: the first row i (0 = highest candidate tier) whose
  // threshold in the column for that count is at least `roll`; nullopt when no row reaches the roll or
  // the count is outside 1..25.
  std::optional<int> Draw(int candidateCount, int roll) const;
  // The tier a roll picks among the candidates low..top: top − Draw(top − low + 1, roll).
  std::optional<int> DrawTier(int top, int low, int roll) const;
  // Cumulative threshold of `row` (0-based) in the column for `candidateCount` tiers; requires row < count.
  int Threshold(int candidateCount, int row) const;
  // The table's rows as the reader returned them.
  const std::vector<CsvRow>& Rows() const { return rows_; }

 private:
  std::vector<CsvRow> rows_;
  // thresholds_[k] holds column "Rank" + k, rows 0..k.
  std::array<std::vector<int>, MAX_CANDIDATES> thresholds_;
};

}  // namespace anvil
