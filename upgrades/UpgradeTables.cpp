/*
 * Turns the text of three designer tables into plain records, with range, uniqueness and cross
 * checks along the way. Each parser opens its table with the columns it expects, walks the rows in
 * file order and reports a bad cell through Fail with its row and column. Sets local to a parser
 * catch values given twice, and checks on the table as a whole come after the loop. Load parses
 * the upgrade rows before the skills, because each skill must name one of those rows.
 */
#include "upgrades/UpgradeTables.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "persistence/CheckedTable.h"
#include "upgrades/UpgradeClasses.h"

namespace anvil {
namespace {

// Splits a save key into its name (letters) and number (decimal digits, no leading zero but "0").
bool SplitKey(const std::string& key, std::string& name, int& number) {
  // For "WUp12" the scan stops at i = 3, which gives the name "WUp" and the number 12.
  size_t i = 0;
  while (i < key.size() && std::isalpha(static_cast<unsigned char>(key[i]))) ++i;
  // Refuses a key without letters or without digits. The limit of six digits keeps the number at
  // 999999 or less, so std::stoi cannot overflow.
  if (i == 0 || i == key.size() || key.size() - i > 6) return false;
  for (size_t j = i; j < key.size(); ++j) {
    if (!std::isdigit(static_cast<unsigned char>(key[j]))) return false;
  }
  // Each number has one spelling: "Up01" would otherwise pass as a different key from "Up1" while
  // giving the same save name and number.
  if (key[i] == '0' && key.size() - i > 1) return false;
  name = key.substr(0, i);
  number = std::stoi(key.substr(i));
  return true;
}

bool IsSkillClass(const std::string& className) {
  return className == "WarriorUpgrade_CrazyMode" || className == "WarriorUpgrade_MagicMode";
}

}  // namespace

std::vector<UpgradeRowData> UpgradeTables::ParseUpgrades(std::string_view text, const std::string& fileName) {
  const CheckedTable t = CheckedTable::Open(
      text, fileName,
      {"Key", "Class", "Panel", "Name", "Icon", "Unit", "MaxLevel", "InitData", "CalculNum", "InitDataFloat",
       "CalculNumFloat", "PriceFloat", "AdsNum", "MakeTime", "Extra"});
  std::vector<UpgradeRowData> rows;
  std::set<std::string> keys;
  std::set<int> adverts;
  std::set<std::pair<std::string, int>> extras;
  for (size_t r = 0; r < t.Rows(); ++r) {
    UpgradeRowData row;
    row.file = fileName;
    row.line = t.table.lines[r];
    row.key = t.Text(r, "Key", true);
    if (!SplitKey(row.key, row.saveName, row.saveNum) || (row.saveName != "Up" && row.saveName != "WUp")) {
      t.Fail(r, "Key", "\"" + row.key + "\" is not \"Up\" or \"WUp\" followed by a number");
    }
    if (!keys.insert(row.key).second) t.Fail(r, "Key", "\"" + row.key + "\" is listed twice");
    row.className = t.Text(r, "Class", true);
    if (!IsUpgradeClass(row.className)) t.Fail(r, "Class", "\"" + row.className + "\" is not an upgrade row class");
    // Choice gives the position in this list, so the words must stay in the order of the
    // UpgradePanel values.
    row.panel = static_cast<UpgradePanel>(t.Choice(r, "Panel", {"warrior", "forge", "skill"}));
    // Comparing the two booleans catches both mistakes: a skill class on another panel and another
    // class on the skill panel.
    if ((row.panel == UpgradePanel::Skill) != IsSkillClass(row.className)) {
      t.Fail(r, "Panel", "skill rows, and only they, stand on the skill panel");
    }
    row.name = t.Text(r, "Name", true);
    row.icon = t.Text(r, "Icon", true);
    row.unit = t.Text(r, "Unit", false);
    row.maxLevel = t.Int(r, "MaxLevel", 1, 1000000);
    row.initData = t.Int(r, "InitData", -1000000, 1000000);
    row.calculNum = t.Int(r, "CalculNum", -1000000, 1000000);
    row.initDataFloat = t.Float(r, "InitDataFloat", -1e6f, 1e6f);
    row.calculNumFloat = t.Float(r, "CalculNumFloat", -1e6f, 1e6f);
    row.priceFloat = t.Float(r, "PriceFloat", 0.0f, 1000.0f);
    row.adsNum = t.Int(r, "AdsNum", 0, 89);
    // The range above also lets 1..79 through, so they are refused here. 0 means no advert and is
    // left out of the uniqueness check, so many rows may have it.
    if (row.adsNum != 0 && row.adsNum < 80) t.Fail(r, "AdsNum", "a free-level advert offer is numbered 80..89, or 0");
    if (row.adsNum != 0 && !adverts.insert(row.adsNum).second) {
      t.Fail(r, "AdsNum", std::to_string(row.adsNum) + " is given to two rows");
    }
    row.makeTime = t.Int(r, "MakeTime", 0, 1) == 1;
    row.extra = t.Int(r, "Extra", 0, 1000);

    const std::string& c = row.className;
    if (c == "WarriorUpgrade_Level") {
      if (row.key != "WUp0") t.Fail(r, "Key", "the warrior level row is \"WUp0\"");
      if (row.initData != 0 || row.calculNum != 1) t.Fail(r, "CalculNum", "the warrior level counts 0, 1, 2, ...");
      if (row.maxLevel < LEVEL_MAX_AT_LEAST) {
        t.Fail(r, "MaxLevel", "the warrior level goes to at least " + std::to_string(LEVEL_MAX_AT_LEAST));
      }
    } else if (c == "WarriorUpgrade_LvFast" && row.key != "WUp1") {
      t.Fail(r, "Key", "the faster warrior level row is \"WUp1\"");
    } else if (c == "WarriorUpgrade_SpeedMakeStar" && row.key != "Up11") {
      t.Fail(r, "Key", "the meteor shower row is \"Up11\"");
    } else if (c == "WarriorUpgrade_MakeTime" && row.initDataFloat + row.calculNumFloat * row.maxLevel <= 0.0f) {
      // The time is tested at the maximum level, where a falling one is lowest. Starting at 4 with
      // -0.5 a level, a maximum of 7 leaves 0.5 and passes, while 8 gives 0 and fails.
      t.Fail(r, "CalculNumFloat", "the forging time must stay above 0 up to the maximum level");
    } else if (IsSkillClass(c)) {
      // Level 1 has the starting cooldown itself, hence maxLevel - 1 steps. From 600 with -50 a
      // level, level 13 reaches exactly 0 and is accepted; a maximum of 14 is refused.
      if (row.initDataFloat + row.calculNumFloat * static_cast<float>(row.maxLevel - 1) < 0.0f) {
        t.Fail(r, "CalculNumFloat", "the cooldown must not fall below 0 up to the maximum level");
      }
      if (row.priceFloat < 1.0f) t.Fail(r, "PriceFloat", "the price base of a skill row is 1 or more");
    } else if (c == "Upgrade_Auto") {
      if (row.extra > 1) t.Fail(r, "Extra", "an automatic timer is 0 (maker) or 1 (combine)");
      // The same formula as Upgrade_Auto::Delay, taken at the last level: 30 with -1 a level is 1
      // s at level 30, so a maximum of 31 is refused.
      if (row.initData + row.calculNum * (row.maxLevel - 1) < 1) {
        t.Fail(r, "CalculNum", "the automatic delay must stay at 1 s or more up to the maximum level");
      }
    } else if (c == "Upgrade_InitTearUp" && row.extra > 3) {
      t.Fail(r, "Extra", "the forge tier row's kind is 0..3");
    } else if (c == "Upgrade_MaxPut" && (row.extra < 1 || row.extra > 32)) {
      t.Fail(r, "Extra", "pieces per pocket column are 1..32");
    }
    // The class is part of the pair, so an Upgrade_Auto row and an Upgrade_InitTearUp row may both
    // have 0, but two rows of one class may not.
    if ((c == "Upgrade_Auto" || c == "Upgrade_InitTearUp") && !extras.insert({c, row.extra}).second) {
      t.Fail(r, "Extra", std::to_string(row.extra) + " is given to two " + c + " rows");
    }
    rows.push_back(row);
  }
  // Duplicates were refused in the loop, so this leaves exactly one such row. Its absence belongs
  // to no line, and the last row is named instead.
  if (!std::any_of(rows.begin(), rows.end(), [](const UpgradeRowData& row) { return row.key == "WUp0"; })) {
    t.Fail(t.Rows() - 1, "Key", "the table has no warrior level row \"WUp0\"");
  }
  return rows;
}

std::vector<ArtifactData> UpgradeTables::ParseArtifacts(std::string_view text, const std::string& fileName) {
  const CheckedTable t = CheckedTable::Open(text, fileName,
                                            {"Key", "Class", "Name", "Image", "Unit", "MaxLevel", "CalculNum",
                                             "InitDataFloat", "CalculNumFloat", "Target", "Number"});
  std::vector<ArtifactData> rows;
  std::set<std::string> keys;
  for (size_t r = 0; r < t.Rows(); ++r) {
    ArtifactData a;
    a.key = t.Text(r, "Key", true);
    if (!SplitKey(a.key, a.saveName, a.saveNum)) t.Fail(r, "Key", "\"" + a.key + "\" is not a name followed by a number");
    // The set of keys covers this table only; refusing the two upgrade names keeps an artifact
    // from sharing a save key with an upgrade row.
    if (a.saveName == "Up" || a.saveName == "WUp") t.Fail(r, "Key", "the save names of upgrade rows are taken");
    if (!keys.insert(a.key).second) t.Fail(r, "Key", "\"" + a.key + "\" is listed twice");
    a.className = t.Text(r, "Class", true);
    if (!IsArtifactClass(a.className)) t.Fail(r, "Class", "\"" + a.className + "\" is not an artifact class");
    a.name = t.Text(r, "Name", true);
    a.image = t.Text(r, "Image", true);
    a.unit = t.Text(r, "Unit", false);
    a.maxLevel = t.Int(r, "MaxLevel", 1, 100000);
    a.calculNum = t.Int(r, "CalculNum", 0, 100000);
    a.initDataFloat = t.Float(r, "InitDataFloat", -1e6f, 1e6f);
    a.calculNumFloat = t.Float(r, "CalculNumFloat", -1e6f, 1e6f);
    a.target = t.Int(r, "Target", 0, 3);
    a.number = t.Int(r, "Number", 0, 1);
    rows.push_back(a);
  }
  return rows;
}

// Needs rows that are already parsed, since a skill's Row cell is looked up among them by save
// key.
std::vector<SkillData> UpgradeTables::ParseSkills(std::string_view text, const std::vector<UpgradeRowData>& rows,
                                                  const std::string& fileName) {
  const CheckedTable t = CheckedTable::Open(text, fileName,
                                            {"Skill", "Name", "Icon", "Action", "Row", "Allowance", "RefillAds"});
  std::vector<SkillData> skills;
  std::set<std::string> used;
  std::set<size_t> actions;
  for (size_t r = 0; r < t.Rows(); ++r) {
    SkillData s;
    s.skill = t.Int(r, "Skill", 0, 3);
    // The skill number equals the row's index, so a skill can be found in the result by its
    // number.
    if (s.skill != static_cast<int>(r)) t.Fail(r, "Skill", "expected " + std::to_string(r) + ", skills are listed in order");
    s.name = t.Text(r, "Name", true);
    s.icon = t.Text(r, "Icon", true);
    // The order of these words must match the SkillAction values, as the position is cast to the
    // enum below.
    const size_t action = t.Choice(r, "Action", {"rage", "makefull", "lightning", "anvil"});
    if (!actions.insert(action).second) t.Fail(r, "Action", "each skill fires something else");
    s.action = static_cast<SkillAction>(action);
    s.row = t.Text(r, "Row", true);
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const UpgradeRowData& u) { return u.key == s.row; });
    // The end test must come first, as the iterator may only be read when a row was found.
    if (row == rows.end() || !IsSkillClass(row->className)) {
      t.Fail(r, "Row", "\"" + s.row + "\" is not a skill row of the upgrade table");
    }
    if (!used.insert(s.row).second) t.Fail(r, "Row", "\"" + s.row + "\" serves two skills");
    // The position is stored as it is: 0 for rage, 1 for anvil, 2 for none.
    s.skillNum = static_cast<int>(t.Choice(r, "Allowance", {"rage", "anvil", "none"}));
    s.refillAds = t.Int(r, "RefillAds", 76, 79);
    skills.push_back(s);
  }
  // A fifth row already fails the 0..3 range of its number, so this catches a table that is too
  // short.
  if (skills.size() != 4) t.Fail(t.Rows() - 1, "Skill", "the table lists " + std::to_string(skills.size()) + " skills, not 4");
  return skills;
}

// The file name is refilled by each read and passed on for the messages, so each read must come
// directly before its parser.
UpgradeTables UpgradeTables::Load(const TextResources& resources) {
  UpgradeTables tables;
  std::string file;
  std::string text = ReadTableResource(resources, "Upgrades", file);
  tables.rows = ParseUpgrades(text, file);
  text = ReadTableResource(resources, "Artifacts", file);
  tables.artifacts = ParseArtifacts(text, file);
  text = ReadTableResource(resources, "Skills", file);
  tables.skills = ParseSkills(text, tables.rows, file);
  return tables;
}

// The pointer leads into the rows vector, so it holds only while that vector is neither changed
// nor destroyed.
const UpgradeRowData* UpgradeTables::Row(std::string_view key) const {
  for (const UpgradeRowData& row : rows) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

}  // namespace anvil
