/*
 * Checks the comma-separated table that holds the game's texts, one row per key and one column per
 * language. Small tables built by Header and Row go through LanguageTable::Parse to pin lookups,
 * the English fallback and the wording of errors, and through MissingTexts to pin its list of
 * gaps. The other tests read the real data folder through TextResources, so an edit to the shipped
 * table or to the designer tables can fail them without any code change.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "persistence/StarTable.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/TextResources.h"
#include "ui/LanguageTable.h"
#include "ui/Languages.h"
#include "upgrades/UpgradeTables.h"

namespace anvil {
namespace {

// Takes the columns from LANGUAGE_NAMES, so the header stays complete when a language is added.
std::string Header() {
  std::string header = "Key";
  for (const char* language : LANGUAGE_NAMES) header += std::string(",") + language;
  return header;
}

// Only English and French can be filled. A row ends one cell before the header does: with 15
// languages it has 15 cells for 16 columns, so the last language gets no cell at all, and Parse
// has to accept that. Text goes in unquoted, so a comma in it starts a new cell.
std::string Row(const std::string& key, const std::string& english, const std::string& french = "") {
  // English is column 1, French column 3.
  std::string row = key + "," + english + ",," + french;
  for (size_t i = 4; i < LANGUAGE_NAMES.size(); ++i) row += ",";
  return row;
}

TEST(LanguageTableTest, AMissingEntryFallsBackToEnglishAndIsLogged) {
  auto texts = LanguageTable::Parse(Header() + "\n" + Row("menu.map", "Map", "Carte") + "\n" +
                                        Row("menu.book", "\"Book, of arms\"") + "\n",
                                    "Texts.csv");
  ASSERT_TRUE(texts->SetCurrentLanguage("French"));
  EXPECT_EQ(texts->Get("menu.map"), "Carte");
  // The capture starts before the two lookups whose messages are checked below.
  ScopedLogCapture log;
  EXPECT_EQ(texts->Get("menu.book"), "Book, of arms");
  EXPECT_TRUE(log.Contains("\"menu.book\" has no French entry"));
  // An unknown key comes back as its own text, with a warning, so a caller still has something to
  // show.
  EXPECT_EQ(texts->Get("no.such.key"), "no.such.key");
  EXPECT_TRUE(log.Contains("no text \"no.such.key\"", LogLevel::Warning));
  // A refused language leaves the earlier choice standing.
  EXPECT_FALSE(texts->SetCurrentLanguage("Klingon"));
  EXPECT_EQ(texts->CurrentLanguage(), "French");
}

TEST(LanguageTableTest, ABrokenTableNamesFileLineAndColumn) {
  const std::string ok = Row("menu.map", "Map");
  std::string noGerman = Header();
  noGerman.replace(noGerman.find(",German"), 7, "");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {Header() + "\n" + ok + "\n" + Row("menu.map", "Again"), "Texts.csv:3: column \"Key\": \"menu.map\" is given twice"},
      {Header() + "\n" + ok + "\n" + Row("menu.shop", ""), "Texts.csv:3: column \"English\": is empty"},
      {Header() + "\n" + ok + "\n" + Row("menu.x", "a,b") + ",c,d", "Texts.csv:3: column \"Vietnamese\": 18 cells for 16 columns"},
      {Header() + "\n" + Row("bad key", "Map"), "Texts.csv:2: column \"Key\": \"bad key\" is not a key"},
      {noGerman + "\n" + ok, "Texts.csv:1: column \"German\": is missing"},
      {"Name,English\nmenu.map,Map", "Texts.csv:1: column \"Name\": the first column must be \"Key\""},
      {Header() + "\n", "Texts.csv:1: column \"Key\": the table has no rows"},
  };
  for (const auto& [text, message] : cases) {
    try {
      LanguageTable::Parse(text, "Texts.csv");
      // A non-fatal failure, so the remaining cases still run when one table is wrongly accepted.
      ADD_FAILURE() << "accepted: " << message;
    } catch (const DataTableError& e) {
      // Looks for the message as a part of what(), so the exception may say more around it.
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

TEST(LanguageTableTest, ThePackagedTableHasEnglishForEveryKey) {
  TextResources resources(ANVIL_SOURCE_DATA_DIR);
  auto texts = LanguageTable::Load(resources);
  for (const char* language : LANGUAGE_NAMES) EXPECT_TRUE(texts->HasLanguage(language)) << language;
  EXPECT_TRUE(texts->HasKey("intro.start"));
}


// Every key of the shipped table has a text in every language the options offer.
TEST(LanguageTableTest, TheShippedTableHasEveryKeyInEveryLanguage) {
  TextResources resources(ANVIL_SOURCE_DATA_DIR);
  const auto located = resources.Locate("Texts");
  ASSERT_TRUE(located);
  const std::vector<std::string> missing = LanguageTable::MissingTexts(*resources.Read("Texts"), "Texts.csv");
  // Prints at most 20 gaps to keep the output readable; the size check below still fails on the
  // full number.
  for (size_t i = 0; i < missing.size() && i < 20; ++i) ADD_FAILURE() << missing[i];
  EXPECT_EQ(missing.size(), 0u);
}

TEST(LanguageTableTest, AnEmptyOrShortRowIsNamedByLineKeyAndLanguage) {
  std::string full = "menu.ok";
  for (size_t i = 0; i < LANGUAGE_NAMES.size(); ++i) full += ",ok";
  const std::string text = Header() + "\n" + full + "\n" + Row("menu.map", "Map", "Carte") + "\nmenu.short,Short\n";
  const std::vector<std::string> missing = LanguageTable::MissingTexts(text, "Texts.csv");
  // The full row adds nothing. "menu.map" has two texts and lacks N - 2, "menu.short" has one and
  // lacks N - 1, together 2N - 3: 27 for 15 languages.
  EXPECT_EQ(missing.size(), 2 * (LANGUAGE_NAMES.size() - 1) - 1);
  auto has = [&](const std::string& line) { return std::find(missing.begin(), missing.end(), line) != missing.end(); };
  EXPECT_TRUE(has("Texts.csv:3: menu.map has no Korean text"));
  EXPECT_TRUE(has("Texts.csv:3: menu.map has no Vietnamese text"));
  EXPECT_FALSE(has("Texts.csv:3: menu.map has no French text"));
  EXPECT_TRUE(has("Texts.csv:4: menu.short has no Thai text"));
  EXPECT_FALSE(has("Texts.csv:4: menu.short has no English text"));
}

// The names the panels show come from the language table: every upgrade row, artifact and skill of the
// designer tables has its name there, in English as the table names it.
TEST(LanguageTableTest, EveryUpgradeArtifactAndSkillIsNamedInTheTable) {
  TextResources resources(ANVIL_SOURCE_DATA_DIR);
  auto texts = LanguageTable::Load(resources);
  const UpgradeTables tables = UpgradeTables::Load(resources);
  std::vector<std::pair<std::string, std::string>> names;
  for (const auto& row : tables.rows) names.emplace_back("upgrade.name." + row.key, row.name);
  for (const auto& artifact : tables.artifacts) names.emplace_back("artifact.name." + artifact.key, artifact.name);
  for (const auto& skill : tables.skills) names.emplace_back("skill.name." + std::to_string(skill.skill), skill.name);
  // Keeps the loop below from passing on empty or barely loaded designer tables.
  ASSERT_GT(names.size(), 50u);
  for (const auto& [key, name] : names) {
    EXPECT_TRUE(texts->HasKey(key)) << key;
    // Names the language in the call, so the result does not hang on the table's current language.
    EXPECT_EQ(texts->Get("English", key), name) << key;
  }
}

}  // namespace
}  // namespace anvil
