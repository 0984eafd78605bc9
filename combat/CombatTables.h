#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextResources.h"

namespace anvil {

// One warrior of the selection panel.
struct WarriorRow {
  int id = 0;
  std::string name;
  std::string saveName;  // the ownership tag of a warrior sold for diamonds; empty for the two starters
  float swingSeconds = 1.0f;  // length of the attack clip at animator speed 1
};

// One chapter: its name and what unlocks it.
struct ChapterRow {
  int chapter = 1;
  std::string name;
  int unlockWpLv = 1;       // best weapon, shield and helm tier needed
  int unlockWarriorLv = 0;  // warrior level needed
};

// One monster template of a chapter.
struct MonsterRow {
  enum class Kind { Monster, Boss, GreatBoss };
  int chapter = 1;
  Kind kind = Kind::Monster;
  int number = 1;
  float moveSpeed = 2.0f;  // world units per second
};

// One combat pet template.
struct PetRow {
  int tier = 1;
  float delay = 2.3f;        // seconds between attacks at attack speed 1
  bool ground = true;        // stands on the ground (else flies)
  bool projectile = false;   // shoots (else attacks by animation)
  float projectileSpeed = 0.0f;
};

// The designer tables of the battle strip ("Warriors", "Chapters", "Monsters", "Pets", "Dungeon"), read
// and checked once; a malformed table throws DataTableError naming file, line and column.
struct CombatTables {
  std::vector<WarriorRow> warriors;
  std::vector<ChapterRow> chapters;
  std::vector<MonsterRow> monsters;
  std::vector<PetRow> pets;
  float specialTime = 600.0f;  // seconds of one dungeon visit
  int unlockPtLv = 1;          // pet tier that opens the dungeon

  // Reads and checks every table from the packaged resources.
  static CombatTables Load(const TextResources& resources);
  // Checks one table's text; `fileName` names it in error messages.
  static std::vector<WarriorRow> ParseWarriors(std::string_view text, const std::string& fileName = "Warriors.csv");
  static std::vector<ChapterRow> ParseChapters(std::string_view text, const std::string& fileName = "Chapters.csv");
  static std::vector<MonsterRow> ParseMonsters(std::string_view text, const std::string& fileName = "Monsters.csv");
  static std::vector<PetRow> ParsePets(std::string_view text, const std::string& fileName = "Pets.csv");
  static void ParseDungeon(std::string_view text, CombatTables& into, const std::string& fileName = "Dungeon.csv");
};

}  // namespace anvil
