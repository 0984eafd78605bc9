/*
 * Turns the text of five designer tables into typed rows and rejects bad data as it is read. Each
 * parser opens its text with the columns it needs and range-checks the cells row by row; where a
 * table has a fixed shape, it then checks the whole. Warriors, chapters and pets must be listed in
 * order, so a row's position gives its id, chapter or tier. Load runs the parsers one after
 * another and gathers their results; they share no state and can each be called alone.
 */
#include "combat/CombatTables.h"

#include "combat/CombatLimits.h"
#include "persistence/CheckedTable.h"

namespace anvil {
std::vector<WarriorRow> CombatTables::ParseWarriors(std::string_view text, const std::string& fileName) {
  const CheckedTable t = CheckedTable::Open(text, fileName, {"Id", "Name", "SaveName", "SwingSeconds"});
  std::vector<WarriorRow> rows;
  for (size_t r = 0; r < t.table.rows.size(); ++r) {
    WarriorRow w;
    w.id = t.Int(r, "Id", 0, WARRIOR_COUNT - 1);
    // The id must equal the row index, so `warriors[id]` is the warrior with that id. Ids 0, 1, 1
    // fail on the third row, which expects 2.
    if (w.id != static_cast<int>(r)) t.Fail(r, "Id", "expected " + std::to_string(r) + ", warriors are listed in order");
    w.name = t.Text(r, "Name", true);
    // The starters, ids 0 and 1, may leave the tag empty; from id 2 on it is required.
    w.saveName = t.Text(r, "SaveName", w.id >= 2);
    w.swingSeconds = t.Float(r, "SwingSeconds", 0.2f, 5.0f);
    rows.push_back(w);
  }
  // A table that stops early passes every row check, so the total is compared here.
  if (rows.size() != WARRIOR_COUNT) {
    t.Fail(rows.size() - 1, "Id",
           "the table lists " + std::to_string(rows.size()) + " warriors, not " + std::to_string(WARRIOR_COUNT));
  }
  return rows;
}

std::vector<ChapterRow> CombatTables::ParseChapters(std::string_view text, const std::string& fileName) {
  const CheckedTable t = CheckedTable::Open(text, fileName, {"Chapter", "Name", "UnlockWpLv", "UnlockWarriorLv"});
  std::vector<ChapterRow> rows;
  for (size_t r = 0; r < t.table.rows.size(); ++r) {
    ChapterRow c;
    c.chapter = t.Int(r, "Chapter", 1, CHAPTER_COUNT);
    if (c.chapter != static_cast<int>(r) + 1) t.Fail(r, "Chapter", "expected " + std::to_string(r + 1));
    c.name = t.Text(r, "Name", true);
    c.unlockWpLv = t.Int(r, "UnlockWpLv", 1, 1000);
    c.unlockWarriorLv = t.Int(r, "UnlockWarriorLv", 0, 100000);
    // Both unlock levels may repeat but not drop: after 12 and 50, a row with 12 and 60 passes and
    // one with 15 and 40 fails.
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
  const CheckedTable t = CheckedTable::Open(text, fileName, {"Chapter", "Kind", "Number", "MoveSpeed"});
  std::vector<MonsterRow> rows;
  // Rows seen per chapter and kind. The second index is the value of MonsterRow::Kind, so `kNames`
  // below must keep the order of that enum.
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
    // The range check on Chapter keeps this index valid. A great boss of chapter 3 counts in
    // `counts[2][2]`; a second one finds 1 there and fails.
    int& count = counts[static_cast<size_t>(m.chapter - 1)][static_cast<size_t>(m.kind)];
    if (m.kind == MonsterRow::Kind::GreatBoss && count > 0) t.Fail(r, "Kind", "a chapter has one great boss");
    ++count;
    rows.push_back(m);
  }
  // A missing kind can only be known after the last row, since a chapter's rows may stand anywhere
  // in the table.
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
  const CheckedTable t = CheckedTable::Open(text, fileName, {"Tier", "Delay", "Place", "Attack", "ProjectileSpeed"});
  std::vector<PetRow> rows;
  for (size_t r = 0; r < t.table.rows.size(); ++r) {
    PetRow p;
    p.tier = t.Int(r, "Tier", 1, 1000);
    if (p.tier != static_cast<int>(r) + 1) t.Fail(r, "Tier", "expected " + std::to_string(r + 1));
    p.delay = t.Float(r, "Delay", 0.1f, 60.0f);
    const std::string place = t.Text(r, "Place", true);
    // Checked before the conversion to bool, which would read a misspelling as sky.
    if (place != "ground" && place != "sky") t.Fail(r, "Place", "\"" + place + "\" is not ground or sky");
    p.ground = place == "ground";
    const std::string attack = t.Text(r, "Attack", true);
    if (attack != "animation" && attack != "projectile") {
      t.Fail(r, "Attack", "\"" + attack + "\" is not animation or projectile");
    }
    p.projectile = attack == "projectile";
    // An animation pet keeps speed 0, and its ProjectileSpeed cell is not read.
    if (p.projectile) p.projectileSpeed = t.Float(r, "ProjectileSpeed", 0.5f, 100.0f);
    rows.push_back(p);
  }
  return rows;
}

void CombatTables::ParseDungeon(std::string_view text, CombatTables& into, const std::string& fileName) {
  const CheckedTable t = CheckedTable::Open(text, fileName, {"SpecialTime", "UnlockPtLv"});
  if (t.table.rows.size() != 1) t.Fail(1, "SpecialTime", "the table holds exactly one row");
  into.specialTime = t.Float(0, "SpecialTime", 1.0f, 86400.0f);
  into.unlockPtLv = t.Int(0, "UnlockPtLv", 1, 1000);
}

// One text buffer serves all tables in turn: the rows hold their own strings, so overwriting it
// does not disturb earlier results. If a parser throws, the caller gets no half-filled tables.
CombatTables CombatTables::Load(const TextResources& resources) {
  CombatTables tables;
  std::string file;
  std::string text = ReadTableResource(resources, "Warriors", file);
  tables.warriors = ParseWarriors(text, file);
  text = ReadTableResource(resources, "Chapters", file);
  tables.chapters = ParseChapters(text, file);
  text = ReadTableResource(resources, "Monsters", file);
  tables.monsters = ParseMonsters(text, file);
  text = ReadTableResource(resources, "Pets", file);
  tables.pets = ParsePets(text, file);
  text = ReadTableResource(resources, "Dungeon", file);
  ParseDungeon(text, tables, file);
  return tables;
}

}  // namespace anvil
