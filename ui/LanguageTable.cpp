/*
 * Turns the text of a comma-separated table into a Localization, with the first header cell as the
 * key column and every later one as a language. Reading and checking happen in one pass, and the
 * first fault throws, so a caller gets a whole table or none. MissingTexts runs the same checks
 * before listing gaps in the translations, which the checks themselves let through.
 */
#include "ui/LanguageTable.h"

#include <set>
#include <vector>

#include "persistence/CSVReader.h"
#include "persistence/StarTable.h"
#include "platform/TextResources.h"
#include "ui/Languages.h"

namespace anvil {
namespace {

[[noreturn]] void Fail(const std::string& file, size_t line, const std::string& column, const std::string& what) {
  throw DataTableError(file + ":" + std::to_string(line) + ": column \"" + column + "\": " + what);
}

bool IsKey(const std::string& key) {
  // The unsigned char matters: std::isalnum is undefined for negative values, which a byte of a
  // non-ASCII letter can be in a plain char.
  for (unsigned char c : key) {
    if (!std::isalnum(c) && c != '.' && c != '_') return false;
  }
  return !key.empty();
}

}  // namespace

std::unique_ptr<Localization> LanguageTable::Parse(std::string_view text, const std::string& fileName) {
  const std::vector<std::string> lines = CSVReader::SplitLines(text);
  if (lines.empty() || lines[0].empty()) Fail(fileName, 1, "Key", "the table has no header");
  std::vector<std::string> columns;
  for (const std::string& cell : CSVReader::SplitCells(lines[0])) columns.push_back(CSVReader::CleanCell(cell));
  if (columns[0] != "Key") Fail(fileName, 1, columns[0], "the first column must be \"Key\"");
  if (columns.size() < 2 || columns[1] != "English") Fail(fileName, 1, columns.size() > 1 ? columns[1] : "English", "the second column must be \"English\"");
  // The set drops repeats, so "Key,English,English" gives 2 names for 3 columns and is refused.
  const std::set<std::string> have(columns.begin(), columns.end());
  if (have.size() != columns.size()) Fail(fileName, 1, "Key", "a column is named twice");
  for (const char* language : LANGUAGE_NAMES) {
    if (!have.count(language)) Fail(fileName, 1, language, "is missing");
  }

  auto table = std::make_unique<Localization>();
  for (size_t c = 1; c < columns.size(); ++c) table->AddLanguage(columns[c]);
  std::set<std::string> keys;
  for (size_t l = 1; l < lines.size(); ++l) {
    const size_t line = l + 1;
    const std::vector<std::string> cells = CSVReader::SplitCells(lines[l]);
    bool blank = true;
    for (const auto& cell : cells) blank = blank && CSVReader::CleanCell(cell).empty();
    if (blank) continue;
    // With 16 columns, one unquoted comma makes 17 cells and would shift the later texts into the
    // wrong languages. A shorter row is accepted.
    if (cells.size() > columns.size()) {
      Fail(fileName, line, columns.back(), std::to_string(cells.size()) + " cells for " + std::to_string(columns.size()) +
                                               " columns (a comma in a text must stand inside double quotes)");
    }
    const std::string key = CSVReader::CleanCell(cells[0]);
    if (!IsKey(key)) Fail(fileName, line, "Key", "\"" + key + "\" is not a key (letters, digits, '.' and '_')");
    if (!keys.insert(key).second) Fail(fileName, line, "Key", "\"" + key + "\" is given twice");
    const std::string english = cells.size() > 1 ? CSVReader::CleanCell(cells[1]) : std::string();
    if (english.empty()) Fail(fileName, line, "English", "is empty");
    // Runs over the cells present, so a short row sets no entry for its last languages.
    for (size_t c = 1; c < cells.size(); ++c) table->SetEntry(columns[c], key, CSVReader::CleanCell(cells[c]));
  }
  if (keys.empty()) Fail(fileName, 1, "Key", "the table has no rows");
  return table;
}

std::vector<std::string> LanguageTable::MissingTexts(std::string_view text, const std::string& fileName) {
  // Called only for its checks. Once it returns, the header names every language and no row lacks
  // its English text.
  Parse(text, fileName);
  const std::vector<std::string> lines = CSVReader::SplitLines(text);
  std::vector<std::string> columns;
  for (const std::string& cell : CSVReader::SplitCells(lines[0])) columns.push_back(CSVReader::CleanCell(cell));
  std::vector<std::string> missing;
  for (size_t l = 1; l < lines.size(); ++l) {
    const std::vector<std::string> cells = CSVReader::SplitCells(lines[l]);
    const std::string key = cells.empty() ? std::string() : CSVReader::CleanCell(cells[0]);
    if (key.empty()) continue;
    for (const char* language : LANGUAGE_NAMES) {
      size_t c = 0;
      while (c < columns.size() && columns[c] != language) ++c;
      // Columns are found by name because their order after English is free. A row "a.b,Hi" has 2
      // cells, so a language in column 2 or later is reported.
      if (c >= cells.size() || CSVReader::CleanCell(cells[c]).empty()) {
        missing.push_back(fileName + ":" + std::to_string(l + 1) + ": " + key + " has no " + language + " text");
      }
    }
  }
  return missing;
}

std::unique_ptr<Localization> LanguageTable::Load(const TextResources& resources) {
  const auto located = resources.Locate("Texts");
  const auto text = located ? resources.Read("Texts") : std::nullopt;
  if (!text) throw DataTableError("Texts: no Texts.csv in " + resources.Folder());
  // A text is read only after a path was found, so both values are set here.
  return Parse(*text, *located);
}

}  // namespace anvil
