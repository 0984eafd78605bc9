/*
 * Checks how the upgrade, artifact and skill tables are read: the shipped tables have to be
 * complete and consistent, and faulty text has to be refused with its place named. The shipped
 * tables go through UpgradeTables::Load, while faulty ones are built as strings and handed
 * straight to the separate parsers. A refusal is a DataTableError whose text is searched for the
 * wanted fragment. Skill rows refer to upgrade rows, so upgrades have to be parsed before skills.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "persistence/StarTable.h"
#include "upgrades/UpgradeTables.h"

namespace anvil {
namespace {

const char* kUpgradeHeader =
    "Key,Class,Panel,Name,Icon,Unit,MaxLevel,InitData,CalculNum,InitDataFloat,CalculNumFloat,PriceFloat,AdsNum,"
    "MakeTime,Extra\n";
// Most faulty tables start with this row, because a table without a warrior level row is refused
// for that alone. Its maximum of 2000 is just enough, as 1999 is refused, and it already takes
// advert number 80.
const char* kLevelRow = "WUp0,WarriorUpgrade_Level,warrior,Level,icon,%,2000,0,1,0,0,0,80,0,0\n";

TEST(UpgradeTables, ShippedTablesLoadWithEveryNamedRow) {
  const UpgradeTables t = UpgradeTables::Load(TextResources(ANVIL_SOURCE_DATA_DIR));
  const UpgradeRowData* level = t.Row("WUp0");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->className, "WarriorUpgrade_Level");
  EXPECT_GE(level->maxLevel, UpgradeTables::LEVEL_MAX_AT_LEAST);
  // The rows the logs and the mark rules name by key.
  const std::vector<std::pair<std::string, std::string>> named = {
      {"WUp1", "WarriorUpgrade_LvFast"},  {"WUp4", "WarriorUpgrade_CrazyMode"}, {"Up11", "WarriorUpgrade_SpeedMakeStar"},
      {"Up12", "Upgrade_InitTearUp"},     {"Up16", "Upgrade_Auto"},             {"Up17", "Upgrade_Auto"},
      {"Up4", "Upgrade_MaxPut"},          {"WUp2", "WarriorUpgrade_Magic"},     {"WUp13", "WarriorUpgrade_OffAddCoin"}};
  for (const auto& [key, cls] : named) {
    const UpgradeRowData* row = t.Row(key);
    ASSERT_NE(row, nullptr) << key;
    EXPECT_EQ(row->className, cls) << key;
  }
  // Every class of the catalogue has a row, free-level offers 80..89 are each given once.
  std::set<std::string> classes;
  std::set<int> adverts;
  for (const UpgradeRowData& row : t.rows) {
    classes.insert(row.className);
    // Zero means the row has no advert offer. For the others, insert reports false in second when
    // the number was already given, and the failure then names the later row.
    if (row.adsNum) {
      EXPECT_TRUE(adverts.insert(row.adsNum).second) << row.key;
    }
  }
  // These are exact counts, so a new row class or advert offer in the shipped data means changing
  // them here. Ten different numbers fill 80..89 completely, since the parser refuses one outside
  // that range.
  EXPECT_EQ(classes.size(), 26u);
  EXPECT_EQ(adverts.size(), 10u);
  ASSERT_EQ(t.skills.size(), 4u);
  EXPECT_GE(t.artifacts.size(), 18u);
  std::set<std::string> artifactClasses;
  for (const ArtifactData& a : t.artifacts) artifactClasses.insert(a.className);
  EXPECT_EQ(artifactClasses.size(), 18u) << "every artifact class serves at least one artifact";
}

TEST(UpgradeTables, MalformedTablesNameFileLineAndColumn) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::string h = kUpgradeHeader;
  const std::string lv = kLevelRow;
  // Limits are checked over the whole run of levels. A forging time of 7 s with -0.05 a level
  // still has 2 s left after 100 levels, but with -0.08 it would reach -1 s. The automatic delay
  // of 30 s with -2 a level would be -10 s after 20 levels, below the 1 s allowed.
  const std::vector<Case> cases = {
      {h + lv + "Up0,WarriorUpgrade_MakeTime,forge,Speed,i,s,abc,0,0,7,-0.05,0,0,1,0\n",
       "Upgrades.csv:3: column \"MaxLevel\": \"abc\" is not a whole number"},
      {h + lv + "Up0,WarriorUpgrade_MakeTime,forge,Speed,i,s,,0,0,7,-0.05,0,0,1,0\n",
       "Upgrades.csv:3: column \"MaxLevel\": is empty"},
      {h + lv + "Up0,WarriorUpgrade_MakeTime,forge,Speed,i,s,100,0,0,7,fast,0,0,1,0\n",
       "Upgrades.csv:3: column \"CalculNumFloat\": \"fast\" is not a number"},
      {h + lv + "Up0,WarriorUpgrade_MakeTime,forge,Speed,i,s,100,0,0,7,-0.08,0,0,1,0\n",
       "Upgrades.csv:3: column \"CalculNumFloat\": the forging time must stay above 0"},
      {h + lv + "Up0,WarriorUpgrade_Hat,forge,Speed,i,s,100,0,0,7,-0.05,0,0,1,0\n",
       "Upgrades.csv:3: column \"Class\": \"WarriorUpgrade_Hat\" is not an upgrade row class"},
      {h + lv + lv, "Upgrades.csv:3: column \"Key\": \"WUp0\" is listed twice"},
      {h + lv + "Pet0,WarriorUpgrade_Pet,warrior,P,i,,2,2,1,0,0,0,0,0,0\n", "Upgrades.csv:3: column \"Key\""},
      {h + lv + "WUp3,WarriorUpgrade_Pet,warrior,P,i,,2,2,1,0,0,0,70,0,0\n",
       "Upgrades.csv:3: column \"AdsNum\": a free-level advert offer is numbered 80..89"},
      {h + lv + "WUp2,WarriorUpgrade_Magic,warrior,M,i,%,100,0,1,0,0,0,80,0,0\n",
       "Upgrades.csv:3: column \"AdsNum\": 80 is given to two rows"},
      {h + "WUp0,WarriorUpgrade_Level,warrior,Level,icon,%,1999,0,1,0,0,0,80,0,0\n",
       "Upgrades.csv:2: column \"MaxLevel\": the warrior level goes to at least 2000"},
      {h + "Up0,WarriorUpgrade_MakeTime,forge,Speed,i,s,100,0,0,7,-0.05,0,0,1,0\n",
       "the table has no warrior level row"},
      {h + lv + "WUp4,WarriorUpgrade_CrazyMode,warrior,Rage,i,s,20,0,0,300,-10,1.5,86,0,0\n",
       "Upgrades.csv:3: column \"Panel\": skill rows, and only they"},
      {h + lv + "Up16,Upgrade_Auto,forge,A,i,s,20,30,-2,0,0,0,0,0,0\n",
       "Upgrades.csv:3: column \"CalculNum\": the automatic delay must stay at 1 s"},
      {"Key,Class\nWUp0,WarriorUpgrade_Level\n", "Upgrades.csv:1: column \"Panel\": is missing"},
  };
  for (const Case& c : cases) {
    try {
      UpgradeTables::ParseUpgrades(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const DataTableError& e) {
      // A search instead of an exact match lets a case give just the start of a message, as the
      // one for the key Pet0 does.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what() << "\nwanted: " << c.message;
    }
  }
}

TEST(UpgradeTables, MalformedArtifactAndSkillTablesAreRefused) {
  // WUp0 exists here but is no skill row, while WUp4 is one, so the skill cases can tell a wrong
  // kind of row from a good reference.
  const std::vector<UpgradeRowData> rows = UpgradeTables::ParseUpgrades(
      std::string(kUpgradeHeader) + kLevelRow + "WUp4,WarriorUpgrade_CrazyMode,skill,Rage,i,s,20,0,0,300,-10,1.5,86,0,0\n");
  const std::string ah = "Key,Class,Name,Image,Unit,MaxLevel,CalculNum,InitDataFloat,CalculNumFloat,Target,Number\n";
  const std::string sh = "Skill,Name,Icon,Action,Row,Allowance,RefillAds\n";
  struct Case {
    bool skills;
    std::string text;
    std::string message;
  };
  // The last skill case has a row that is sound by itself. It is refused because the table as a
  // whole must list four skills.
  const std::vector<Case> cases = {
      {false, ah + "Ar0,Artifact_07,A,i,%,10,0,0,1,0,0\n", "Artifacts.csv:2: column \"Class\": \"Artifact_07\""},
      {false, ah + "Ar0,Artifact_00,A,i,%,x,0,0,1,0,0\n", "Artifacts.csv:2: column \"MaxLevel\""},
      {false, ah + "Up3,Artifact_00,A,i,%,10,0,0,1,0,0\n", "Artifacts.csv:2: column \"Key\": the save names"},
      {false, ah + "Ar0,Artifact_01,A,i,%,10,0,0,1,7,0\n", "Artifacts.csv:2: column \"Target\": 7 is outside 0..3"},
      {true, sh + "0,Rage,i,rage,WUp0,rage,76\n", "Skills.csv:2: column \"Row\": \"WUp0\" is not a skill row"},
      {true, sh + "0,Rage,i,fly,WUp4,rage,76\n", "Skills.csv:2: column \"Action\""},
      {true, sh + "0,Rage,i,rage,WUp4,rage,76\n", "Skills.csv:2: column \"Skill\": the table lists 1 skills, not 4"},
  };
  for (const Case& c : cases) {
    try {
      if (c.skills) {
        UpgradeTables::ParseSkills(c.text, rows);
      } else {
        UpgradeTables::ParseArtifacts(c.text);
      }
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const DataTableError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what() << "\nwanted: " << c.message;
    }
  }
}

}  // namespace
}  // namespace anvil
