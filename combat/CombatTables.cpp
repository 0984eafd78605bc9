#include "combat/CombatTables.h"

#include <set>

#include "combat/CombatLimits.h"
#include "persistence/CSVReader.h"
#include "persistence/StarTable.h"

namespace anvil {
namespace {

// A table's rows with their file lines, the header checked against the columns the reader expects.
struct Checked {
  CsvTable table;
  std::string fileName;

  [[noreturn]] void Fail(size_t row, std::string_view column, const std::string& what) const {
    const int line = row < table.lines.size() ? table.lines[row] : 1;
    throw DataTableError(fileName + ":" + std::to_string(line) + ": column \"" + std::string(column) + "\": " + what);
  }

  const CsvValue* Cell(size_t row, const std::string& column) const {
    const auto it = table.rows[row].find(column);
    if (it == table.rows[row].end()) return nullptr;
    if (it->second.IsText() && it->second.AsText().empty()) return nullptr;
    return &it->second;
  }

  int Int(size_t row, const std::string& column, int low, int high) const {
    const CsvValue* cell = Cell(row, column);
    if (!cell) Fail(row, column, "is empty");
    const auto value = cell->ToInt();
    if (!value) Fail(row, column, "\"" + cell->ToText() + "\" is not a whole number");
    if (*value < low || *value > high) {
      Fail(row, column, std::to_string(*value) + " is outside " + std::to_string(low) + ".." + std::to_string(high));
    }
    return *value;
  }

  float Float(size_t row, const std::string& column, float low, float high) const {
    const CsvValue* cell = Cell(row, column);
    if (!cell) Fail(row, column, "is empty");
    const auto value = CsvValue::ParseFloat(cell->ToText());
    if (!value) Fail(row, column, "\"" + cell->ToText() + "\" is not a number");
    if (*value < low || *value > high) Fail(row, column, cell->ToText() + " is outside the allowed range");
    return *value;
  }

  std::string Text(size_t row, const std::string& column, bool required) const {
    const CsvValue* cell = Cell(row, column);
    if (!cell) {
      if (required) Fail(row, column, "is empty");
      return {};
    }
    return cell->ToText();
  }
};

Checked Open(std::string_view text, const std::string& fileName, const std::vector<std::string>& columns) {
  Checked checked{CSVReader::ParseTable(text), fileName};
  std::set<std::string> have(checked.table.columns.begin(), checked.table.columns.end());
  for (const std::string& column : columns) {
    if (!have.count(column)) throw DataTableError(fileName + ":1: column \"" + column + "\": is missing");
  }
  if (checked.table.rows.empty()) throw DataTableError(fileName + ":1: the table has no rows");
  return checked;
}

std::string ReadResource(const TextResources& resources, const std::string& name, std::string& fileName) {
  const auto located = resources.Locate(name);
  const auto text = located ? resources.Read(name) : std::nullopt;
  if (!text) throw DataTableError(name + ": no " + name + ".csv in " + resources.Folder());
  fileName = *located;
  return *text;
}

}  // namespace

std::vector<WarriorRow> CombatTables::ParseWarriors(std::string_view text, const std::string& fileName) {
  const Checked t = Open(text, fileName, {"Id", "Name", "SaveName", "SwingSeconds"});
  std::vector<WarriorRow> rows;
  for (size_t r = 0; r < t.table.rows.size(); ++r) {
    WarriorRow w;
    w.id = t.Int(r, "Id", 0, WARRIOR_COUNT - 1);
    if (w.id != static_cast<int>(r)) t.Fail(r, "Id", "expected " + std::to_string(r) + ", warriors are listed in order");
    w.name = t.Text(r, "Name", true);
    w.saveName = t.Text(r, "SaveName", w.id >= 2);
    w.swingSeconds = t.Float(r, "SwingSeconds", 0.2f, 5.0f);
    rows.push_back(w);
  }
  if (rows.size() != WARRIOR_COUNT) {
    t.Fail(rows.size() - 1, "Id",
           "the table lists " + std::to_string(rows.size()) + " warriors, not " + std::to_string(WARRIOR_COUNT));
  }
  return rows;
}

std::vector<ChapterRow> CombatTables::ParseChapters(std::string_view text, const std::string& fileName) {
  const Checked t = Open(text, fileName, {"Chapter", "Name", "UnlockWpLv", "UnlockWarriorLv"});
  std::vector<ChapterRow> rows;
  for (size_t r = 0; r < t.table.rows.size(); ++r) {
    ChapterRow c;
    c.chapter = t.Int(r, "Chapter", 1, CHAPTER_COUNT);
    if (c.chapter != static_cast<int>(r) + 1) t.Fail(r, "Chapter", "expected " + std::to_string(r + 1));
    c.name = t.Text(r, "Name", true);
    c.unlockWpLv = t.Int(r, "UnlockWpLv", 1, 1000);
    c.unlockWarriorLv = t.Int(r, "UnlockWarriorLv", 0, 100000);
    if (!rows.empty() && (c.unlockWpLv < rows.back().unlockWpLv || c.unlockWarriorLv < rows.back().unlockWarriorLv)) {
      t.Fail(r, "UnlockWpLv", "a chapter may not unlock with less than the one before it");
    }
    rows.push_back(c);
  }
  if (rows.size() != CHAPTER_COUNT) {
    t.Fail(rows.size() - 1, "Chapter",
           "the table lists " + std::to_string(rows.size()) + " chapters, not " + std::to_string(CHAPTER_COUNT));
  }
  return rows;
}

std::vector<MonsterRow> CombatTables::ParseMonsters(std::string_view text, const std::string& fileName) {
  const Checked t = Open(text, fileName, {"Chapter", "Kind", "Number", "MoveSpeed"});
  std::vector<MonsterRow> rows;
  std::array<std::array<int, 3>, CHAPTER_COUNT> counts{};
  for (size_t r = 0; r < t.table.rows.size(); ++r) {
    MonsterRow m;
    m.chapter = t.Int(r, "Chapter", 1, CHAPTER_COUNT);
    const std::string kind = t.Text(r, "Kind", true);
    if (kind == "monster") {
      m.kind = MonsterRow::Kind::Monster;
    } else if (kind == "boss") {
      m.kind = MonsterRow::Kind::Boss;
    } else if (kind == "greatboss") {
      m.kind = MonsterRow::Kind::GreatBoss;
    } else {
      t.Fail(r, "Kind", "\"" + kind + "\" is not monster, boss or greatboss");
    }
    m.number = t.Int(r, "Number", 1, 99);
    m.moveSpeed = t.Float(r, "MoveSpeed", 0.1f, 20.0f);
    int& count = counts[static_cast<size_t>(m.chapter - 1)][static_cast<size_t>(m.kind)];
    if (m.kind == MonsterRow::Kind::GreatBoss && count > 0) t.Fail(r, "Kind", "a chapter has one great boss");
    ++count;
    rows.push_back(m);
  }
  for (size_t c = 0; c < counts.size(); ++c) {
    for (size_t k = 0; k < 3; ++k) {
      if (counts[c][k] == 0) {
        static const char* kNames[] = {"monster", "boss", "greatboss"};
        t.Fail(t.table.rows.size() - 1, "Kind", "chapter " + std::to_string(c + 1) + " has no " + kNames[k]);
      }
    }
  }
  return rows;
}

std::vector<PetRow> CombatTables::ParsePets(std::string_view text, const std::string& fileName) {
  const Checked t = Open(text, fileName, {"Tier", "Delay", "Place", "Attack", "ProjectileSpeed"});
  std::vector<PetRow> rows;
  for (size_t r = 0; r < t.table.rows.size(); ++r) {
    PetRow p;
    p.tier = t.Int(r, "Tier", 1, 1000);
    if (p.tier != static_cast<int>(r) + 1) t.Fail(r, "Tier", "expected " + std::to_string(r + 1));
    p.delay = t.Float(r, "Delay", 0.1f, 60.0f);
    const std::string place = t.Text(r, "Place", true);
    if (place != "ground" && place != "sky") t.Fail(r, "Place", "\"" + place + "\" is not ground or sky");
    p.ground = place == "ground";
    const std::string attack = t.Text(r, "Attack", true);
    if (attack != "animation" && attack != "projectile") {
      t.Fail(r, "Attack", "\"" + attack + "\" is not animation or projectile");
    }
    p.projectile = attack == "projectile";
    if (p.projectile) p.projectileSpeed = t.Float(r, "ProjectileSpeed", 0.5f, 100.0f);
    rows.push_back(p);
  }
  return rows;
}

void CombatTables::ParseDungeon(std::string_view text, CombatTables& into, const std::string& fileName) {
  const Checked t = Open(text, fileName, {"SpecialTime", "UnlockPtLv"});
  if (t.table.rows.size() != 1) t.Fail(1, "SpecialTime", "the table holds exactly one row");
  into.specialTime = t.Float(0, "SpecialTime", 1.0f, 86400.0f);
  into.unlockPtLv = t.Int(0, "UnlockPtLv", 1, 1000);
}

CombatTables CombatTables::Load(const TextResources& resources) {
  CombatTables tables;
  std::string file;
  std::string text = ReadResource(resources, "Warriors", file);
  tables.warriors = ParseWarriors(text, file);
  text = ReadResource(resources, "Chapters", file);
  tables.chapters = ParseChapters(text, file);
  text = ReadResource(resources, "Monsters", file);
  tables.monsters = ParseMonsters(text, file);
  text = ReadResource(resources, "Pets", file);
  tables.pets = ParsePets(text, file);
  text = ReadResource(resources, "Dungeon", file);
  ParseDungeon(text, tables, file);
  return tables;
}

}  // namespace anvil
