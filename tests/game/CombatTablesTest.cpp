/*
 * Checks the combat tables from both sides: the shipped files must load and form a rising curve of
 * chapters, and broken text must be refused with an error that points at the exact place. The
 * second half feeds small tables to the parsers directly, without files.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/CombatTables.h"
#include "persistence/StarTable.h"

namespace anvil {
namespace {

TEST(CombatTables, ShippedTablesLoadAndFormASensibleCurve) {
  const CombatTables t = CombatTables::Load(TextResources(ANVIL_SOURCE_DATA_DIR));
  // The sizes are asserted, not just expected, because the entries indexed below must exist.
  ASSERT_EQ(t.warriors.size(), 8u);
  EXPECT_EQ(t.warriors[2].saveName, "Mk");
  EXPECT_EQ(t.warriors[7].saveName, "Cat");
  ASSERT_EQ(t.chapters.size(), 8u);
  EXPECT_EQ(t.chapters[0].unlockWpLv, 1) << "chapter 1 is open from the start";
  EXPECT_EQ(t.chapters[0].unlockWarriorLv, 0);
  // Each chapter must demand strictly more than the one before, in weapon tier and in warrior
  // level alike.
  for (size_t c = 1; c < t.chapters.size(); ++c) {
    EXPECT_GT(t.chapters[c].unlockWpLv, t.chapters[c - 1].unlockWpLv) << c;
    EXPECT_GT(t.chapters[c].unlockWarriorLv, t.chapters[c - 1].unlockWarriorLv) << c;
  }
  EXPECT_GE(t.pets.size(), 40u);
  EXPECT_GT(t.specialTime, 0.0f);
  EXPECT_GE(t.unlockPtLv, 2);
}

TEST(CombatTables, MalformedTablesNameFileLineAndColumn) {
  struct Case {
    const char* table;
    std::string text;
    std::string message;
  };
  const std::string header = "Chapter,Kind,Number,MoveSpeed\n";
  const std::vector<Case> cases = {
      {"Monsters", header + "1,monster,1,2\n1,dragon,1,2\n", "Monsters.csv:3: column \"Kind\": \"dragon\" is not"},
      {"Monsters", header + "9,monster,1,2\n", "Monsters.csv:2: column \"Chapter\": 9 is outside 1..8"},
      {"Monsters", header + "1,monster,1,fast\n", "Monsters.csv:2: column \"MoveSpeed\": \"fast\" is not a number"},
      {"Monsters", header + "1,monster,1,2\n1,boss,1,1\n", "has no greatboss"},
      {"Monsters", "Chapter,Kind,Number\n1,monster,1\n", "Monsters.csv:1: column \"MoveSpeed\": is missing"},
      {"Pets", "Tier,Delay,Place,Attack,ProjectileSpeed\n1,2.3,ground,animation,\n3,2.3,sky,animation,\n",
       "Pets.csv:3: column \"Tier\": expected 2"},
      {"Pets", "Tier,Delay,Place,Attack,ProjectileSpeed\n1,2.3,moon,animation,\n", "column \"Place\""},
      {"Pets", "Tier,Delay,Place,Attack,ProjectileSpeed\n1,2.3,sky,projectile,\n",
       "Pets.csv:2: column \"ProjectileSpeed\": is empty"},
      {"Chapters", "Chapter,Name,UnlockWpLv,UnlockWarriorLv\n1,A,5,0\n2,B,3,10\n",
       "Chapters.csv:3: column \"UnlockWpLv\": a chapter may not unlock with less"},
      {"Dungeon", "SpecialTime,UnlockPtLv\n0,5\n", "Dungeon.csv:2: column \"SpecialTime\""},
  };
  for (const Case& c : cases) {
    try {
      // Turned into a string so that the comparisons below compare text and not pointers.
      const std::string table = c.table;
      CombatTables into;
      if (table == "Monsters") CombatTables::ParseMonsters(c.text);
      if (table == "Pets") CombatTables::ParsePets(c.text);
      if (table == "Chapters") CombatTables::ParseChapters(c.text);
      if (table == "Dungeon") CombatTables::ParseDungeon(c.text, into);
      // Reached only when no parser threw. The failure does not end the test, so the remaining
      // rows still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const DataTableError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace anvil
