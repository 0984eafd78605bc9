#pragma once
#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/TextResources.h"

namespace anvil {

// One cell of a data table: a 32-bit integer, a float or a text, whichever the cell's text parses as first.
class CsvValue {
 public:
  // An empty text.
  CsvValue() = default;
  // An integer cell.
  explicit CsvValue(int32_t value) : value_(value) {}
  // A float cell.
  explicit CsvValue(float value) : value_(value) {}
  // A text cell, stored as given (no parsing).
  explicit CsvValue(std::string value) : value_(std::move(value)) {}

  // The value of a cleaned cell text: an integer if it parses fully as one, else a float, else the text.
  static CsvValue FromCell(std::string_view text);
  // The integer of a text made only of an optional sign and decimal digits that fits 32 bits.
  static std::optional<int32_t> ParseInt(std::string_view text);
  // The float of a text in "." decimal notation with optional exponent ("1.5", "-2.25", "1e3");
  // nullopt for anything else, including infinities, NaN and values outside the float range.
  static std::optional<float> ParseFloat(std::string_view text);

  // True when the cell holds an integer.
  bool IsInt() const { return std::holds_alternative<int32_t>(value_); }
  // True when the cell holds a float.
  bool IsFloat() const { return std::holds_alternative<float>(value_); }
  // True when the cell holds a text.
  bool IsText() const { return std::holds_alternative<std::string>(value_); }
  // The integer; throws std::bad_variant_access when the cell is not an integer.
  int32_t AsInt() const { return std::get<int32_t>(value_); }
  // The float; throws std::bad_variant_access when the cell is not a float.
  float AsFloat() const { return std::get<float>(value_); }
  // The text; throws std::bad_variant_access when the cell is not a text.
  const std::string& AsText() const { return std::get<std::string>(value_); }

  // The value back as text: integers in decimal, whole floats without a fraction ("1000"), other floats
  // in their shortest exact form ("1.5"), texts as they are.
  std::string ToText() const;
  // The value read the way table readers take an integer: its text parsed as an integer.
  std::optional<int32_t> ToInt() const { return ParseInt(ToText()); }

  bool operator==(const CsvValue& other) const = default;
  // Writes the kind and the value, for test messages.
  friend std::ostream& operator<<(std::ostream& out, const CsvValue& value);

 private:
  std::variant<std::string, int32_t, float> value_;
};

// A data row: column name (the header cell's text) to the cell's value. Cells beyond a short row are absent.
using CsvRow = std::map<std::string, CsvValue>;

// A parsed table with what validators need beyond the rows.
struct CsvTable {
  std::vector<std::string> columns;  // header cells in file order, as they stand
  std::vector<CsvRow> rows;          // data rows in file order
  std::vector<int> lines;            // the 1-based file line of each row
};

// The one reader of the comma-separated data tables packaged with the game. No instance state.
class CSVReader {
 public:
  // Cell separator: a comma followed by an even number of double quotes up to the end of the line.
  static constexpr std::string_view SPLIT_RE = R"re(,(?=(?:[^"]*"[^"]*")*(?![^"]*")))re";
  // Line separator: CR LF, LF CR, LF or CR.
  static constexpr std::string_view LINE_SPLIT_RE = R"re(\r\n|\n\r|\n|\r)re";
  // Characters removed from both ends of every data cell.
  static constexpr std::string_view TRIM_CHARS = "\"";

  // The rows of text resource `file` (no extension); an empty list, logged, when the resource is missing.
  static std::vector<CsvRow> Read(const TextResources& resources, const std::string& file);
  // The rows of a table's text: header line, then one row per line whose first cell is not empty.
  static std::vector<CsvRow> Parse(std::string_view text);
  // Like Parse, keeping the header and each row's line number.
  static CsvTable ParseTable(std::string_view text);

  // The lines of a text split at LINE_SPLIT_RE; a text ending in a separator ends in an empty line.
  static std::vector<std::string> SplitLines(std::string_view text);
  // The cells of a line split at SPLIT_RE (always at least one, possibly empty, cell).
  static std::vector<std::string> SplitCells(std::string_view line);
  // A data cell's text: TRIM_CHARS removed from its start and end, then every backslash removed.
  static std::string CleanCell(std::string_view cell);
};

}  // namespace anvil
