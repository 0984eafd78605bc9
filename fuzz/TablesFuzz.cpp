// Every designer table reader over the same bytes: a table is read or refused with a DataTableError that
// names the file and the line; nothing else may escape, crash or hang.
#include "combat/CombatTables.h"
#include "fuzz/FuzzSupport.h"
#include "persistence/CSVReader.h"
#include "persistence/EquipmentTable.h"
#include "persistence/StarTable.h"
#include "rewards/AdvertAllowance.h"
#include "ui/LanguageTable.h"

namespace {

template <class F>
void Refused(F read, const char* file) {
  try {
    read();
  } catch (const anvil::DataTableError& e) {
    anvil::fuzz::Require(std::string_view(e.what()).find(file) != std::string_view::npos, "a table error names its file");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace anvil;
  static const bool quiet = (fuzz::QuietLog(), true);
  (void)quiet;
  const std::string_view text = fuzz::Text(data, size);
  (void)CSVReader::ParseTable(text);
  Refused([&] { (void)StarTable::FromText(text, "StarTable.csv"); }, "StarTable.csv");
  Refused([&] { (void)EquipmentTable::FromText(text, "Equipment.csv"); }, "Equipment.csv");
  Refused([&] { (void)CombatTables::ParseWarriors(text, "Warriors.csv"); }, "Warriors.csv");
  Refused([&] { (void)CombatTables::ParseChapters(text, "Chapters.csv"); }, "Chapters.csv");
  Refused([&] { (void)CombatTables::ParseMonsters(text, "Monsters.csv"); }, "Monsters.csv");
  Refused([&] { (void)CombatTables::ParsePets(text, "Pets.csv"); }, "Pets.csv");
  Refused([&] {
    CombatTables tables;
    CombatTables::ParseDungeon(text, tables, "Dungeon.csv");
  }, "Dungeon.csv");
  Refused([&] { (void)AdvertAllowance::ParseTable(text, "Adverts.csv"); }, "Adverts.csv");
  Refused([&] { (void)LanguageTable::Parse(text, "Texts.csv"); }, "Texts.csv");
  return 0;
}
