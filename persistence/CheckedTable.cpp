/*
 * Turns a data table's text into cells that are checked as they are asked for. ReadTableResource
 * fetches the text and its file name, Open parses it and checks the header, and the typed readers
 * then go through Cell, which treats an absent cell and an empty one alike. A failed check in
 * those readers ends in Fail, which throws, so the code after it can rely on a valid value.
 */
#include "persistence/CheckedTable.h"

#include <set>

namespace anvil {

CheckedTable CheckedTable::Open(std::string_view text, const std::string& fileName,
                                const std::vector<std::string>& columns) {
  CheckedTable checked{CSVReader::ParseTable(text), fileName};
  std::set<std::string> have(checked.table.columns.begin(), checked.table.columns.end());
  for (const std::string& column : columns) {
    if (!have.count(column)) throw DataTableError(fileName + ":1: column \"" + column + "\": is missing");
  }
  if (checked.table.rows.empty()) throw DataTableError(fileName + ":1: the table has no rows");
  return checked;
}

void CheckedTable::Fail(size_t row, std::string_view column, const std::string& what) const {
  const int line = row < table.lines.size() ? table.lines[row] : 1;
  throw DataTableError(fileName + ":" + std::to_string(line) + ": column \"" + std::string(column) + "\": " + what);
}

// The row must be below Rows(), which is not checked here. The pointer refers into this table's
// rows and lasts no longer than they do.
const CsvValue* CheckedTable::Cell(size_t row, const std::string& column) const {
  const auto it = table.rows[row].find(column);
  if (it == table.rows[row].end()) return nullptr;
  if (it->second.IsText() && it->second.AsText().empty()) return nullptr;
  return &it->second;
}

int CheckedTable::Int(size_t row, const std::string& column, int low, int high) const {
  const CsvValue* cell = Cell(row, column);
  if (!cell) Fail(row, column, "is empty");
  // Going through the text lets a whole float pass: "1e3" is held as 1000.0, written back as
  // "1000" and read as 1000, while "1.5" is refused.
  const auto value = cell->ToInt();
  if (!value) Fail(row, column, "\"" + cell->ToText() + "\" is not a whole number");
  if (*value < low || *value > high) {
    Fail(row, column, std::to_string(*value) + " is outside " + std::to_string(low) + ".." + std::to_string(high));
  }
  return *value;
}

float CheckedTable::Float(size_t row, const std::string& column, float low, float high) const {
  const CsvValue* cell = Cell(row, column);
  if (!cell) Fail(row, column, "is empty");
  const auto value = CsvValue::ParseFloat(cell->ToText());
  if (!value) Fail(row, column, "\"" + cell->ToText() + "\" is not a number");
  if (*value < low || *value > high) Fail(row, column, cell->ToText() + " is outside the allowed range");
  return *value;
}

std::string CheckedTable::Text(size_t row, const std::string& column, bool required) const {
  const CsvValue* cell = Cell(row, column);
  if (!cell) {
    if (required) Fail(row, column, "is empty");
    return {};
  }
  return cell->ToText();
}

size_t CheckedTable::Choice(size_t row, const std::string& column, const std::vector<std::string>& choices) const {
  const std::string value = Text(row, column, true);
  // Matching is exact, including case, and a value listed twice gives its first index.
  for (size_t i = 0; i < choices.size(); ++i) {
    if (choices[i] == value) return i;
  }
  std::string list;
  for (size_t i = 0; i < choices.size(); ++i) list += (i ? ", " : "") + choices[i];
  Fail(row, column, "\"" + value + "\" is not one of " + list);
}

std::string ReadTableResource(const TextResources& resources, const std::string& name, std::string& fileName) {
  const auto located = resources.Locate(name);
  std::string why;
  // Read is tried only for a located table, which keeps an unreadable file apart from an absent
  // one in the messages below.
  const auto text = located ? resources.Read(name, &why) : std::nullopt;
  if (!text && located) throw DataTableError(*located + ": " + why);
  if (!text) throw DataTableError(name + ": no " + name + ".csv in " + resources.Folder());
  fileName = *located;
  return *text;
}

}  // namespace anvil
