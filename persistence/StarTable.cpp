/*
 * Reads a triangular table of rising thresholds and uses it to turn a roll into one of up to 25
 * candidates. FromText checks the header, then the raw lines, then each cell, and throws at the
 * first fault, so Draw can scan a column without checking its contents. Column RankN serves N + 1
 * candidates and has thresholds in rows 0..N; DrawTier maps the row found back to a tier, counting
 * down from the top.
 */
#include "persistence/StarTable.h"

#include <algorithm>
#include <set>

namespace anvil {
namespace {

// Builds the error text "file:line: column "name": what".
[[noreturn]] void Fail(const std::string& fileName, int line, std::string_view column,
                       const std::string& what) {
  throw DataTableError(fileName + ":" + std::to_string(line) + ": column \"" + std::string(column) +
                       "\": " + what);
}

// A short row has no entry for its last columns, so an absent cell counts as empty too.
bool IsEmptyCell(const CsvRow& row, const std::string& column) {
  const auto it = row.find(column);
  return it == row.end() || (it->second.IsText() && it->second.AsText().empty());
}

void CheckHeader(const std::vector<std::string>& header, const std::string& fileName) {
  if (header.front() != StarTable::ROW_COLUMN) {
    Fail(fileName, 1, header.front(),
         "the first column must be \"Row\": lower rows leave their first Rank cells empty, and a line whose "
         "first cell is empty is not read");
  }
  std::set<std::string> seen;
  std::set<std::string> known{std::string(StarTable::ROW_COLUMN)};
  for (int k = 0; k < StarTable::MAX_CANDIDATES; ++k) known.insert(StarTable::ColumnName(k + 1));
  for (const std::string& name : header) {
    // Rows are maps keyed by column name, so two columns of one name would share a single entry
    // and one would be lost.
    if (!seen.insert(name).second) Fail(fileName, 1, name, "appears twice");
    if (!known.count(name)) Fail(fileName, 1, name, "is not a column of this table (Row, Rank0..Rank24)");
  }
  for (int k = 0; k < StarTable::MAX_CANDIDATES; ++k) {
    const std::string name = StarTable::ColumnName(k + 1);
    if (!seen.count(name)) Fail(fileName, 1, name, "is missing");
  }
}

}  // namespace

std::string StarTable::ColumnName(int candidateCount) { return "Rank" + std::to_string(candidateCount - 1); }

// Keeps the span up to top within 25 candidates: top 30 gives 30 - 24 = 6, and tiers 6..30 are 25.
// A higher defaultTier narrows it further; one above top leaves no candidates, and DrawTier then
// returns nullopt.
int StarTable::LowestCandidate(int top, int defaultTier) {
  const int low = top < MAX_CANDIDATES ? 1 : top - (MAX_CANDIDATES - 1);
  return std::max(low, defaultTier);
}

StarTable StarTable::Load(const TextResources& resources) {
  const std::string name(RESOURCE);
  const std::optional<std::string> fileName = resources.Locate(name);
  std::string why;
  const std::optional<std::string> text = fileName ? resources.Read(name, &why) : std::nullopt;
  if (!text && fileName) throw DataTableError(*fileName + ": " + why);
  if (!text) {
    throw DataTableError(name + ": no " + name + ".csv, " + name + ".txt or " + name + " in " +
                         resources.Folder());
  }
  return FromText(*text, *fileName);
}

StarTable StarTable::FromText(std::string_view text, const std::string& fileName) {
  const std::vector<std::string> lines = CSVReader::SplitLines(text);
  if (lines.size() <= 1) throw DataTableError(fileName + ":1: the table has no rows");
  CheckHeader(CSVReader::SplitCells(lines[0]), fileName);
  // The reader drops a line whose first cell is empty; here that would silently shift every row below.
  for (size_t l = 1; l < lines.size(); ++l) {
    const std::vector<std::string> cells = CSVReader::SplitCells(lines[l]);
    // Lines with nothing but empty cells pass, such as the empty last line of a text that ends in
    // a line break.
    const bool hasData = std::any_of(cells.begin(), cells.end(), [](const std::string& c) { return !c.empty(); });
    if (cells.front().empty() && hasData) {
      Fail(fileName, static_cast<int>(l) + 1, ROW_COLUMN, "is empty, so the reader would skip this line");
    }
  }

  CsvTable table = CSVReader::ParseTable(text);
  StarTable result;
  const int rowCount = static_cast<int>(table.rows.size());
  // Still possible after the line count above, when only empty lines follow the header.
  if (rowCount == 0) throw DataTableError(fileName + ":1: the table has no rows");
  if (rowCount > MAX_CANDIDATES) {
    Fail(fileName, table.lines[MAX_CANDIDATES], ROW_COLUMN, "more than 25 rows; no column reads past row 24");
  }
  for (int i = 0; i < rowCount; ++i) {
    const CsvRow& row = table.rows[i];
    const int line = table.lines[i];
    const CsvValue& label = row.at(std::string(ROW_COLUMN));
    if (!label.IsInt() || label.AsInt() != i) {
      Fail(fileName, line, ROW_COLUMN, "expected " + std::to_string(i) + ", found \"" + label.ToText() + "\"");
    }
    for (int k = 0; k < MAX_CANDIDATES; ++k) {
      const std::string column = ColumnName(k + 1);
      const bool empty = IsEmptyCell(row, column);
      // Below the diagonal a cell must be empty: Rank2 has thresholds in rows 0..2 and nothing
      // from row 3 on.
      if (i > k) {
        if (!empty) {
          Fail(fileName, line, column,
               "row " + std::to_string(i) + " is below this column's last row (" + std::to_string(k) +
                   ") and must be empty, found \"" + row.at(column).ToText() + "\"");
        }
        continue;
      }
      if (empty) Fail(fileName, line, column, "no threshold in row " + std::to_string(i));
      const CsvValue& cell = row.at(column);
      // The cell itself must be an integer; "5.0" is held as a float and refused, even though its
      // text comes back as "5".
      if (!cell.IsInt()) Fail(fileName, line, column, "\"" + cell.ToText() + "\" is not a whole number");
      const int value = cell.AsInt();
      if (value < 1 || value > ROLL_MAX) {
        Fail(fileName, line, column, "threshold " + std::to_string(value) + " is outside 1..1000000");
      }
      std::vector<int>& thresholds = result.thresholds_[k];
      // Equal neighbours are allowed and make the lower row impossible to draw: with 400000,
      // 400000, 1000000 a roll of 400000 gives row 0 and 400001 gives row 2.
      if (!thresholds.empty() && value < thresholds.back()) {
        Fail(fileName, line, column,
             "threshold " + std::to_string(value) + " is below the one above it (" +
                 std::to_string(thresholds.back()) + ")");
      }
      // A column has to end at the highest roll, or rolls above its last threshold would find no
      // row in Draw.
      if (i == k && value != ROLL_MAX) {
        Fail(fileName, line, column,
             "the last threshold is " + std::to_string(value) + "; it must be 1000000");
      }
      thresholds.push_back(value);
    }
  }
  // Names the first column that lacks its last threshold: with 10 rows that is Rank10, which needs
  // 11.
  if (rowCount < MAX_CANDIDATES) {
    Fail(fileName, table.lines.back(), ColumnName(rowCount + 1),
         "needs " + std::to_string(rowCount + 1) + " rows, the table has " + std::to_string(rowCount));
  }
  result.rows_ = std::move(table.rows);
  return result;
}

// The first threshold not below the roll wins. With 200000, 500000, 1000000 a roll of 500000 gives
// row 1 and 500001 gives row 2. A roll above 1000000 gives nullopt, while one below 1 gives row 0.
std::optional<int> StarTable::Draw(int candidateCount, int roll) const {
  if (candidateCount < 1 || candidateCount > MAX_CANDIDATES) return std::nullopt;
  const std::vector<int>& column = thresholds_[candidateCount - 1];
  for (int i = 0; i < candidateCount; ++i) {
    if (column[i] >= roll) return i;
  }
  return std::nullopt;
}

// Row 0 stands for the top tier: top 10 and low 8 make 3 candidates, and row 2 gives tier 8.
std::optional<int> StarTable::DrawTier(int top, int low, int roll) const {
  const std::optional<int> row = Draw(top - low + 1, roll);
  if (!row) return std::nullopt;
  return top - *row;
}

// Unlike Draw, a count or row outside the table throws std::out_of_range here.
int StarTable::Threshold(int candidateCount, int row) const { return thresholds_.at(candidateCount - 1).at(row); }

}  // namespace anvil
