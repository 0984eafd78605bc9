#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Localization.h"

namespace anvil {

class TextResources;

// The language table "Texts" of the designer tables: a header "Key,English,..." naming every language of
// LANGUAGE_NAMES, then one row per text. English must have every text; an empty cell of another
// language falls back to English when shown.
class LanguageTable {
 public:
  // Reads and checks "Texts"; throws DataTableError naming the file, line and column of the first fault
  // (a missing language column, a row with more cells than the header, an empty or repeated key, an
  // empty English text).
  static std::unique_ptr<Localization> Load(const TextResources& resources);
  // The same over the text of a table, for tests.
  static std::unique_ptr<Localization> Parse(std::string_view text, const std::string& fileName);
  // Every cell a shipped table must not leave empty: "file:line: key has no Language text", one line per
  // key and language of LANGUAGE_NAMES the row leaves empty or short. The table is read as Parse reads it.
  static std::vector<std::string> MissingTexts(std::string_view text, const std::string& fileName);
};

}  // namespace anvil
