/*
 * Turns comma-separated text into typed rows. ParseTable drives the work: it splits the text into
 * lines, takes the first as the header, splits each later line into cells, then cleans and types
 * each cell it keeps. Parse and Read are thin layers over it, and ToText turns a typed value back
 * into text. Lines are cut before quotes are looked at, so a quoted cell cannot span two lines.
 */
#include "persistence/CSVReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <system_error>

#include "platform/ParseNumber.h"
#include "platform/Log.h"

namespace anvil {

std::optional<int32_t> CsvValue::ParseInt(std::string_view text) {
  size_t start = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    start = 1;
  }
  // An empty text or a lone sign has no digits and is not a number.
  if (start == text.size()) return std::nullopt;
  int64_t magnitude = 0;
  for (size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    // Stop before the 64-bit accumulator could overflow on very long digit runs.
    if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  // The loop lets the magnitude reach 2147483648, one past the positive limit, so that
  // "-2147483648" is accepted. The same digits without the minus fail the range check below.
  const int64_t value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

std::optional<float> CsvValue::ParseFloat(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Only decimal notation: this keeps "inf", "nan", a second sign and the like as texts.
  if (text.empty() || !((text[0] >= '0' && text[0] <= '9') || text[0] == '.')) return std::nullopt;
  const std::optional<float> value = ParseNumber<float>(text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  // The sign was cut off before parsing, so it is put back here: "-2.25" is parsed as 2.25 and
  // then negated.
  return negative ? -*value : *value;
}

// The order decides the kind: "7" becomes an integer and "7.0" a float, while digits too large for
// 32 bits go on to the float attempt. Both parsers refuse an empty cell, which therefore stays an
// empty text.
CsvValue CsvValue::FromCell(std::string_view text) {
  if (const auto i = ParseInt(text)) return CsvValue(*i);
  if (const auto f = ParseFloat(text)) return CsvValue(*f);
  return CsvValue(std::string(text));
}

std::string CsvValue::ToText() const {
  if (IsInt()) return std::to_string(AsInt());
  if (IsText()) return AsText();
  const float f = AsFloat();
  // Whole floats print like integers so that readers taking an integer from the text get it.
  if (f == std::trunc(f) && std::fabs(f) < 1e15f) {
    // Below 1e15 there are at most 15 digits, so sign and terminator fit easily.
    char buffer[32];
    const int n = std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(f));
    return std::string(buffer, static_cast<size_t>(n));
  }
  return ShortestText(f);
}

std::ostream& operator<<(std::ostream& out, const CsvValue& value) {
  if (value.IsInt()) return out << "int " << value.AsInt();
  if (value.IsFloat()) return out << "float " << value.ToText();
  return out << "text \"" << value.AsText() << '"';
}

std::vector<std::string> CSVReader::SplitLines(std::string_view text) {
  // Same result as splitting at LINE_SPLIT_RE: at each position the two-character separators win.
  std::vector<std::string> lines;
  size_t begin = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    lines.emplace_back(text.substr(begin, i - begin));
    // Only two different characters form one separator. "a\r\n\nb" gives "a", "" and "b": CR LF is
    // taken together, and the second LF ends an empty line.
    const bool pair = i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') && text[i + 1] != c;
    i += pair ? 2 : 1;
    begin = i;
  }
  lines.emplace_back(text.substr(begin));
  return lines;
}

std::vector<std::string> CSVReader::SplitCells(std::string_view line) {
  // Same result as splitting at SPLIT_RE: a comma splits when the quotes after it are even in number.
  size_t quotesAfter = 0;
  // Counting all quotes first lets one forward pass know how many remain. In a,"b,c",d the commas
  // see 2, 1 and 0 quotes after them, so the middle one stays inside its cell.
  for (const char c : line) quotesAfter += c == '"' ? 1 : 0;
  std::vector<std::string> cells;
  size_t begin = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') {
      --quotesAfter;
    } else if (line[i] == ',' && quotesAfter % 2 == 0) {
      cells.emplace_back(line.substr(begin, i - begin));
      begin = i + 1;
    }
  }
  cells.emplace_back(line.substr(begin));
  return cells;
}

std::string CSVReader::CleanCell(std::string_view cell) {
  const size_t first = cell.find_first_not_of(TRIM_CHARS);
  if (first == std::string_view::npos) return {};
  // A character to keep exists here, so the search from the end finds one too. Quotes between the
  // two ends remain.
  cell = cell.substr(first, cell.find_last_not_of(TRIM_CHARS) - first + 1);
  std::string text;
  text.reserve(cell.size());
  for (const char c : cell) {
    if (c != '\\') text.push_back(c);
  }
  return text;
}

CsvTable CSVReader::ParseTable(std::string_view text) {
  CsvTable table;
  const std::vector<std::string> lines = SplitLines(text);
  if (lines.size() <= 1) return table;
  // Header cells are not cleaned, so quotes around a column name become part of the row's key.
  table.columns = SplitCells(lines[0]);
  for (size_t l = 1; l < lines.size(); ++l) {
    const std::vector<std::string> cells = SplitCells(lines[l]);
    // The test uses the raw cell: a first cell written as "" still makes a row, although it cleans
    // to an empty text.
    if (cells.empty() || cells[0].empty()) continue;
    CsvRow row;
    // Cells beyond the header have no column name and are dropped. A short row just lacks its last
    // columns.
    const size_t count = std::min(cells.size(), table.columns.size());
    for (size_t j = 0; j < count; ++j) {
      row[table.columns[j]] = CsvValue::FromCell(CleanCell(cells[j]));
    }
    table.rows.push_back(std::move(row));
    table.lines.push_back(static_cast<int>(l) + 1);
  }
  return table;
}

std::vector<CsvRow> CSVReader::Parse(std::string_view text) { return ParseTable(text).rows; }

std::vector<CsvRow> CSVReader::Read(const TextResources& resources, const std::string& file) {
  std::string why;
  const std::optional<std::string> text = resources.Read(file, &why);
  if (!text) {
    Log::Error("data table \"" + file + "\" cannot be read from " + resources.Folder() + ": " + why);
    return {};
  }
  return Parse(*text);
}

}  // namespace anvil
