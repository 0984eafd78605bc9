#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextResources.h"

namespace anvil {

// The panel an upgrade row stands on.
enum class UpgradePanel { Warrior, Forge, Skill };

// One upgrade row of "Upgrades.csv": its save key, its class and the values the scene gives it.
struct UpgradeRowData {
  std::string key;        // save key, "Up0", "WUp3": the save name followed by the number
  std::string saveName;   // "Up" (forge side) or "WUp" (warrior side)
  int saveNum = 0;
  std::string className;  // the row's class, "WarriorUpgrade_Level", "Upgrade_Auto", ...
  UpgradePanel panel = UpgradePanel::Warrior;
  std::string name;       // what the row is called on its panel
  std::string icon;       // sprite of the row's icon
  std::string unit;       // written after the current and next figure ("%", "s"), may be empty
  int maxLevel = 1;
  int initData = 0;
  int calculNum = 0;
  float initDataFloat = 0.0f;
  float calculNumFloat = 0.0f;
  float priceFloat = 0.0f;  // base of the skill rows' price curve
  int adsNum = 0;           // free-level advert offer 80..89, 0 for none
  bool makeTime = false;    // the figure is shown as a forging time
  int extra = 0;            // the forge tier rows' kind, the capacity row's pieces per pocket column
  std::string file;         // where the row was read, for the scene's own checks
  int line = 0;
};

// One artifact of "Artifacts.csv", in the order the treasure chest draws from.
struct ArtifactData {
  std::string key;
  std::string saveName;
  int saveNum = 0;
  std::string className;  // "Artifact_00" .. "Artifact_19"
  std::string name;
  std::string image;
  int maxLevel = 1;
  int calculNum = 0;
  float initDataFloat = 0.0f;
  float calculNumFloat = 0.0f;
  std::string unit;
  int target = 0;  // equipment kind of the stat component it feeds (Artifact_01, _04, _05, _06)
  int number = 0;  // forge slot it feeds (Artifact_16)
};

// What a skill button fires.
enum class SkillAction { Rage, MakeFull, Lightning, Anvil };

// One skill of "Skills.csv": the button, the row that unlocks and tunes it, its run-time allowance.
struct SkillData {
  int skill = 0;          // number of the skill: first-skill popup, warrior level's skill rows
  std::string name;
  std::string icon;
  SkillAction action = SkillAction::Rage;
  std::string row;        // save key of its skill row
  int skillNum = 2;       // allowance: 0 the rage's length, 1 the anvil skill's base time, other none
  int refillAds = 0;      // button event of its cooldown-refill advert (76..79)
};

// The designer tables of the upgrade subsystem, read and checked once at start; a malformed table throws
// DataTableError naming the file, the line and the column.
struct UpgradeTables {
  std::vector<UpgradeRowData> rows;
  std::vector<ArtifactData> artifacts;
  std::vector<SkillData> skills;

  // The least maximum of the warrior level row.
  static constexpr int LEVEL_MAX_AT_LEAST = 2000;

  // Reads and checks "Upgrades", "Artifacts" and "Skills".
  static UpgradeTables Load(const TextResources& resources);
  // Checks one table's text; `fileName` names it in messages.
  static std::vector<UpgradeRowData> ParseUpgrades(std::string_view text, const std::string& fileName = "Upgrades.csv");
  static std::vector<ArtifactData> ParseArtifacts(std::string_view text, const std::string& fileName = "Artifacts.csv");
  static std::vector<SkillData> ParseSkills(std::string_view text, const std::vector<UpgradeRowData>& rows,
                                            const std::string& fileName = "Skills.csv");

  // The row of a save key, or nullptr.
  const UpgradeRowData* Row(std::string_view key) const;
};

}  // namespace anvil
