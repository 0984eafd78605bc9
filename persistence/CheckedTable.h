#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "persistence/CSVReader.h"
#include "persistence/StarTable.h"
#include "platform/TextResources.h"

namespace anvil {

// A designer table being read, with its rows' file lines, so that every complaint names the file, the
// line and the column. Readers ask for each cell with the kind and range they expect; a cell that is
// missing, empty, of the wrong kind or out of range throws DataTableError.
struct CheckedTable {
  CsvTable table;
  std::string fileName;

  // Parses `text`; throws when one of `columns` is missing from the header or the table has no rows.
  static CheckedTable Open(std::string_view text, const std::string& fileName, const std::vector<std::string>& columns);

  // Throws DataTableError "file:line: column "name": what" for data row `row` (0-based).
  [[noreturn]] void Fail(size_t row, std::string_view column, const std::string& what) const;
  // The cell of `column` in row `row`, or nullptr when absent or empty.
  const CsvValue* Cell(size_t row, const std::string& column) const;
  // A whole number within low..high.
  int Int(size_t row, const std::string& column, int low, int high) const;
  // A number within low..high.
  float Float(size_t row, const std::string& column, float low, float high) const;
  // A text; an empty one throws when `required`.
  std::string Text(size_t row, const std::string& column, bool required) const;
  // One of `choices`; returns its index.
  size_t Choice(size_t row, const std::string& column, const std::vector<std::string>& choices) const;
  // Number of data rows.
  size_t Rows() const { return table.rows.size(); }
};

// The text of table `name` from the packaged resources, with the file name it came from in `fileName`;
// throws DataTableError when there is no such table.
std::string ReadTableResource(const TextResources& resources, const std::string& name, std::string& fileName);

}  // namespace anvil
