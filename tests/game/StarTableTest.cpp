/*
 * Checks how a table of cumulative thresholds, counted in millionths, is loaded and how a roll is
 * turned into a row or tier. Grid builds a valid table in memory; a test alters a few cells or
 * lines and turns the grid into text. That text goes either to LoadError, which writes it to a
 * fresh folder and returns the loader's message, or straight to StarTable::FromText for the draws.
 * Messages are compared whole, so their wording, file name and line number are all under test. The
 * last test reads the shipped table and checks the shape of its odds.
 */
#include "persistence/StarTable.h"

#include <gtest/gtest.h>

#include "../TestFolder.h"

#include <filesystem>
#include <fstream>
#include <functional>

namespace anvil {
namespace {

namespace fs = std::filesystem;

// A star table as a grid of cell texts: [0] the header, [1 + i] row i; rebuilt into file text on demand.
struct Grid {
  // Column 0 holds the row label, so Rank<k> sits at index 1 + k. Lines may differ in length: some
  // cases shorten one or add one on purpose.
  std::vector<std::vector<std::string>> lines;

  // A valid table: column Rank<k> splits the million evenly over its k + 1 rows.
  static Grid Valid() {
    Grid grid;
    std::vector<std::string> header{"Row"};
    for (int k = 0; k < 25; ++k) header.push_back("Rank" + std::to_string(k));
    grid.lines.push_back(header);
    for (int i = 0; i < 25; ++i) {
      std::vector<std::string> line{std::to_string(i)};
      for (int k = 0; k < 25; ++k) {
        // The division rounds down, so the last row is written as 1000000 outright: for Rank2 the
        // share is 333333 and three shares would end at 999999, which the loader refuses. Cells
        // below row k stay empty, as the loader demands.
        const int share = 1000000 / (k + 1);
        line.push_back(i < k ? std::to_string(share * (i + 1)) : i == k ? "1000000" : "");
      }
      grid.lines.push_back(line);
    }
    return grid;
  }
  // The cell of row `row` (0-based) in column Rank<k>.
  std::string& Cell(int row, int k) { return lines[1 + row][1 + k]; }
  // The file text, each line ended by `eol`.
  std::string Text(const char* eol = "\n") const {
    std::string text;
    for (const auto& line : lines) {
      // The comma goes before each cell but the first, so empty cells keep their column. A line
      // holding a single empty cell comes out as a blank line.
      for (size_t j = 0; j < line.size(); ++j) text += (j ? "," : "") + line[j];
      text += eol;
    }
    return text;
  }
};

fs::path Folder(const std::string& name) {
  return test::FreshTestFolder("StarTable-" + name);
}

// The error that loading `text` from a file `fileName` in a fresh folder gives, or "" when it loads.
std::string LoadError(const std::string& text, const std::string& fileName = "StarTable.csv") {
  const fs::path folder = Folder("fixture");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before Load opens it. Binary mode keeps the line ends exactly as the test wrote them on
  // every platform.
  std::ofstream(folder / fileName, std::ios::binary) << text;
  try {
    StarTable::Load(TextResources(folder.string()));
  } catch (const DataTableError& error) {
    return error.what();
  }
  return "";
}

TEST(StarTableTest, FixtureTableIsValid) {
  EXPECT_EQ(LoadError(Grid::Valid().Text()), "");
  EXPECT_EQ(LoadError(Grid::Valid().Text("\r\n")), "");
}

TEST(StarTableTest, MalformedTablesNameFileLineAndColumn) {
  struct Case {
    const char* what;
    std::function<void(Grid&)> change;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"falling threshold", [](Grid& g) { g.Cell(4, 10) = "995000"; g.Cell(5, 10) = "990000"; },
       "StarTable.csv:7: column \"Rank10\": threshold 990000 is below the one above it (995000)"},
      {"last threshold short of a million", [](Grid& g) { g.Cell(4, 4) = "999999"; },
       "StarTable.csv:6: column \"Rank4\": the last threshold is 999999; it must be 1000000"},
      {"zero threshold", [](Grid& g) { g.Cell(0, 3) = "0"; },
       "StarTable.csv:2: column \"Rank3\": threshold 0 is outside 1..1000000"},
      {"threshold above a million", [](Grid& g) { g.Cell(2, 24) = "1000001"; },
       "StarTable.csv:4: column \"Rank24\": threshold 1000001 is outside 1..1000000"},
      {"fraction", [](Grid& g) { g.Cell(1, 2) = "500000.5"; },
       "StarTable.csv:3: column \"Rank2\": \"500000.5\" is not a whole number"},
      {"text", [](Grid& g) { g.Cell(1, 2) = "half"; },
       "StarTable.csv:3: column \"Rank2\": \"half\" is not a whole number"},
      {"missing threshold", [](Grid& g) { g.Cell(3, 20) = ""; },
       "StarTable.csv:5: column \"Rank20\": no threshold in row 3"},
      {"short line", [](Grid& g) { g.lines[1 + 8].resize(1 + 15); },
       "StarTable.csv:10: column \"Rank15\": no threshold in row 8"},
      {"cell below a column's last row", [](Grid& g) { g.Cell(6, 5) = "1000000"; },
       "StarTable.csv:8: column \"Rank5\": row 6 is below this column's last row (5) and must be empty, "
       "found \"1000000\""},
      {"missing column", [](Grid& g) { for (auto& line : g.lines) line.erase(line.begin() + 1 + 7); },
       "StarTable.csv:1: column \"Rank7\": is missing"},
      {"unknown column", [](Grid& g) { g.lines[0][1 + 24] = "Rank25"; },
       "StarTable.csv:1: column \"Rank25\": is not a column of this table (Row, Rank0..Rank24)"},
      {"twice the same column", [](Grid& g) { g.lines[0][1 + 24] = "Rank23"; },
       "StarTable.csv:1: column \"Rank23\": appears twice"},
      {"first column is not Row", [](Grid& g) { g.lines[0][0] = "Tier"; },
       "StarTable.csv:1: column \"Tier\": the first column must be \"Row\": lower rows leave their first Rank "
       "cells empty, and a line whose first cell is empty is not read"},
      {"rows out of order", [](Grid& g) { std::swap(g.lines[1 + 2], g.lines[1 + 3]); },
       "StarTable.csv:4: column \"Row\": expected 2, found \"3\""},
      {"row label left out", [](Grid& g) { g.lines[1 + 12][0] = ""; },
       "StarTable.csv:14: column \"Row\": is empty, so the reader would skip this line"},
      {"rows missing at the end", [](Grid& g) { g.lines.resize(1 + 20); },
       "StarTable.csv:21: column \"Rank20\": needs 21 rows, the table has 20"},
      {"a row too many", [](Grid& g) { g.lines.push_back({"25"}); },
       "StarTable.csv:27: column \"Row\": more than 25 rows; no column reads past row 24"},
      {"blank lines count as file lines",
       [](Grid& g) { g.lines.insert(g.lines.begin() + 1, {""}); g.Cell(1, 0) = "7"; },
       "StarTable.csv:3: column \"Rank0\": the last threshold is 7; it must be 1000000"},
      {"header only", [](Grid& g) { g.lines.resize(1); }, "StarTable.csv:1: the table has no rows"},
  };
  for (const Case& c : cases) {
    // Each case starts from a new valid grid, so faults do not add up and the message can come
    // only from this case's change.
    Grid grid = Grid::Valid();
    c.change(grid);
    EXPECT_EQ(LoadError(grid.Text()), c.error) << c.what;
  }
}

TEST(StarTableTest, ErrorsUseTheLinesOfTheFileWhateverItsLineEnds) {
  Grid grid = Grid::Valid();
  grid.Cell(4, 10) = "995000";
  grid.Cell(5, 10) = "990000";
  for (const char* eol : {"\r\n", "\n\r", "\r"}) {
    EXPECT_EQ(LoadError(grid.Text(eol)),
              "StarTable.csv:7: column \"Rank10\": threshold 990000 is below the one above it (995000)");
  }
}

TEST(StarTableTest, ErrorsNameTheFileThatWasRead) {
  Grid grid = Grid::Valid();
  // Rank0 has row 0 only, so this cell is also its last threshold, and any value but 1000000 is
  // refused.
  grid.Cell(0, 0) = "5";
  EXPECT_EQ(LoadError(grid.Text(), "StarTable.txt"),
            "StarTable.txt:2: column \"Rank0\": the last threshold is 5; it must be 1000000");
  const fs::path empty = Folder("empty");
  try {
    StarTable::Load(TextResources(empty.string()));
    // Without this line a load that throws nothing would pass the test unnoticed.
    ADD_FAILURE() << "loaded a table from an empty folder";
  } catch (const DataTableError& error) {
    EXPECT_EQ(std::string(error.what()),
              "StarTable: no StarTable.csv, StarTable.txt or StarTable in " + empty.string());
  }
}

TEST(StarTableTest, DrawPicksTheFirstRowThatReachesTheRoll) {
  Grid grid = Grid::Valid();
  // Rank2 gets a tier that can never be drawn: rows 0 and 1 share a threshold.
  grid.Cell(0, 2) = "300000";
  // Equal neighbours are accepted; only a falling threshold is an error.
  grid.Cell(1, 2) = "300000";
  const StarTable table = StarTable::FromText(grid.Text());
  struct Case { int candidates; int roll; std::optional<int> row; };
  // The number of candidates n selects column Rank<n - 1>, and a threshold belongs to its own row.
  // With 4 candidates the steps are 250000, so roll 250000 still gives row 0 and 250001 gives row
  // 1. With 3 candidates, 300001 passes both equal thresholds and lands on row 2. A roll above a
  // million, or a count outside 1..25, gives no row.
  const Case cases[] = {
      {1, 1, 0}, {1, 1000000, 0},
      {4, 1, 0}, {4, 250000, 0}, {4, 250001, 1}, {4, 500000, 1}, {4, 750001, 3}, {4, 1000000, 3},
      {3, 300000, 0}, {3, 300001, 2},
      {25, 40000, 0}, {25, 40001, 1}, {25, 999999, 24},
      {4, 1000001, std::nullopt}, {0, 1, std::nullopt}, {26, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table.Draw(c.candidates, c.roll), c.row) << c.candidates << " candidates, roll " << c.roll;
  }
  // The arguments are candidates and row: row 2 of Rank3 is three shares of 250000.
  EXPECT_EQ(table.Threshold(4, 2), 750000);
  EXPECT_EQ(StarTable::ColumnName(4), "Rank3");
}

TEST(StarTableTest, CandidateTiersAndDrawnTier) {
  struct Case { int top; int defaultTier; int low; };
  // At most 25 tiers can be candidates, so the lowest is top - 24 or the default tier, whichever
  // is higher: 40 - 24 = 16, while for top 30 a default of 8 beats 6. The default holds even when
  // it is above the top, as in the last case.
  const Case cases[] = {{1, 1, 1},   {24, 1, 1}, {25, 1, 1}, {26, 1, 2},
                        {40, 1, 16}, {30, 3, 6}, {30, 8, 8}, {10, 12, 12}};
  for (const Case& c : cases) {
    EXPECT_EQ(StarTable::LowestCandidate(c.top, c.defaultTier), c.low) << c.top << ", " << c.defaultTier;
  }
  const StarTable table = StarTable::FromText(Grid::Valid().Text());
  // 30 candidates' lowest is 6: 25 tiers, column Rank24, 40000 per row.
  EXPECT_EQ(table.DrawTier(30, 6, 1), 30);
  // Row 0 is the top tier and rows count downwards. Roll 80001 is just past two rows of 40000, so
  // it falls in row 2, and 30 - 2 = 28.
  EXPECT_EQ(table.DrawTier(30, 6, 80001), 28);
  EXPECT_EQ(table.DrawTier(30, 6, 1000000), 6);
  EXPECT_EQ(table.DrawTier(3, 1, 400000), 2);
  // A lowest tier above the top leaves no column to read.
  EXPECT_EQ(table.DrawTier(10, 12, 1), std::nullopt);
}

TEST(StarTableTest, ShippedTableIsValidAndFavoursLowTiers) {
  const StarTable table = StarTable::Load(TextResources(ANVIL_SOURCE_DATA_DIR));
  EXPECT_EQ(table.Rows().size(), 25u);
  // One candidate leaves a single row and nothing to compare, so the counts start at 2.
  for (int n = 2; n <= 25; ++n) {
    const int top = table.Threshold(n, 0);
    // Thresholds are cumulative, so the lowest tier's own chance is what remains of the million
    // above the last but one threshold.
    const int lowest = 1000000 - table.Threshold(n, n - 2);
    EXPECT_GE(top, 1) << n;
    EXPECT_LT(top, lowest) << n << " candidates: the top tier must be rarer than the lowest";
    for (int i = 1; i < n; ++i) {
      // A row's own chance is its threshold less the one before it; row 0 has none before it, so 0
      // is taken off. Thresholds 100000 and 300000, for example, mean chances of 100000 and
      // 200000.
      const int above = table.Threshold(n, i - 1) - (i >= 2 ? table.Threshold(n, i - 2) : 0);
      const int here = table.Threshold(n, i) - table.Threshold(n, i - 1);
      EXPECT_LE(above, here) << n << " candidates, row " << i
                             << ": a tier is never likelier than the one below";
    }
  }
  EXPECT_EQ(table.Draw(25, 1000000), 24);
}

}  // namespace
}  // namespace anvil
