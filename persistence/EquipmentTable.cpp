/*
 * Builds the per-kind lists of tier names from a table's text and refuses the whole table at the
 * first bad row. Load fetches the text and passes it to FromText, which appends each name to its
 * kind's list, so a list's length doubles as the count of tiers read so far.
 */
#include "persistence/EquipmentTable.h"

#include <algorithm>

#include "persistence/CSVReader.h"

namespace anvil {

EquipmentTable EquipmentTable::Load(const TextResources& resources) {
  std::string why;
  const auto text = resources.Read(std::string(RESOURCE), &why);
  // A resource that can be located but not read reports the read error; the next line covers one
  // that is not there.
  if (!text && resources.Locate(std::string(RESOURCE))) throw DataTableError("Equipment: " + why);
  if (!text) throw DataTableError("Equipment: no Equipment.csv in " + resources.Folder());
  return FromText(*text, resources.Locate(std::string(RESOURCE)).value_or("Equipment.csv"));
}

EquipmentTable EquipmentTable::FromText(std::string_view text, const std::string& fileName) {
  const CsvTable table = CSVReader::ParseTable(text);
  for (const char* column : {"Kind", "Tier", "Name"}) {
    if (std::find(table.columns.begin(), table.columns.end(), column) == table.columns.end()) {
      throw DataTableError(fileName + ":1: column \"" + column + "\" is missing");
    }
  }
  EquipmentTable out;
  for (size_t r = 0; r < table.rows.size(); ++r) {
    const CsvRow& row = table.rows[r];
    const std::string where = fileName + ":" + std::to_string(table.lines[r]) + ": column ";
    auto cell = [&](const char* column) -> const CsvValue& {
      auto it = row.find(column);
      if (it == row.end()) throw DataTableError(where + "\"" + column + "\": the cell is missing");
      return it->second;
    };
    const auto kind = cell("Kind").ToInt();
    if (!kind || *kind < 0 || *kind >= KIND_COUNT) {
      throw DataTableError(where + "\"Kind\": \"" + cell("Kind").ToText() + "\" is not a kind 0..3");
    }
    auto& names = out.names_[static_cast<size_t>(*kind)];
    const auto tier = cell("Tier").ToInt();
    // The next tier must be one more than the names already held, so a kind with tiers 1 and 2
    // accepts only 3; a repeated 2 or a 4 throws. Rows of different kinds may be mixed, as each
    // kind counts on its own.
    const int expected = static_cast<int>(names.size()) + 1;
    if (!tier || *tier != expected) {
      throw DataTableError(where + "\"Tier\": \"" + cell("Tier").ToText() + "\" should be tier " +
                           std::to_string(expected) + " of kind " + std::to_string(*kind));
    }
    const std::string name = cell("Name").ToText();
    if (name.empty()) throw DataTableError(where + "\"Name\": tier " + std::to_string(*tier) + " has no name");
    names.push_back(name);
  }
  // Kinds without a single row can only be noticed once the whole table is read; a table with no
  // rows fails here on kind 0.
  for (int k = 0; k < KIND_COUNT; ++k) {
    if (out.names_[static_cast<size_t>(k)].empty()) {
      throw DataTableError(fileName + ": kind " + std::to_string(k) + " has no tiers");
    }
  }
  return out;
}

}  // namespace anvil
