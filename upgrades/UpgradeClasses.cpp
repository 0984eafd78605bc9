/*
 * Turns a class name read from a table into a component on a game object. Two constant lists, one
 * for upgrade rows and one for artifacts, pair each name with a function that adds that class. The
 * same templates serve both lists: one searches by name, the other collects the names. Since the
 * name checks and the adding functions search the same list, a name that passes its check can also
 * be built.
 */
#include "upgrades/UpgradeClasses.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/GameObject.h"
#include "upgrades/Artifacts.h"
#include "upgrades/Upgrade_Auto.h"
#include "upgrades/Upgrade_InitTearUp.h"
#include "upgrades/Upgrade_MaxPut.h"
#include "upgrades/WarriorUpgrade_CrazyMode.h"
#include "upgrades/WarriorUpgrade_Int.h"
#include "upgrades/WarriorUpgrade_Level.h"
#include "upgrades/WarriorUpgrade_MakeTime.h"
#include "upgrades/WarriorUpgrade_OffAddCoin.h"
#include "upgrades/WarriorUpgrade_SpeedMakeStar.h"

namespace anvil {
namespace {

// The name views a string literal, so it stays valid for the whole run. A plain function pointer
// is enough for the adder and lets the lists be constexpr.
template <typename Base>
struct ClassEntry {
  std::string_view name;
  Base& (*add)(GameObject&);
};

// Every instantiation has the same signature whatever T is, which is what lets different classes
// share one list. T must derive from Base, as the new component is returned as a Base reference.
template <typename Base, typename T>
Base& Add(GameObject& holder) {
  return holder.AddComponent<T>();
}

using RowEntry = ClassEntry<WarriorUpgrade>;
using ArtifactEntry = ClassEntry<Artifact_03>;

// A new row class needs its header included above and an entry here. Names are compared exactly,
// case included, so the string must match the table's spelling.
constexpr RowEntry kRows[] = {
    {"WarriorUpgrade_Level", Add<WarriorUpgrade, WarriorUpgrade_Level>},
    {"WarriorUpgrade_LvFast", Add<WarriorUpgrade, WarriorUpgrade_LvFast>},
    {"WarriorUpgrade_MakeMax", Add<WarriorUpgrade, WarriorUpgrade_MakeMax>},
    {"WarriorUpgrade_Magic", Add<WarriorUpgrade, WarriorUpgrade_Magic>},
    {"WarriorUpgrade_CriDmg", Add<WarriorUpgrade, WarriorUpgrade_CriDmg>},
    {"WarriorUpgrade_MakeTime", Add<WarriorUpgrade, WarriorUpgrade_MakeTime>},
    {"WarriorUpgrade_CriRate", Add<WarriorUpgrade, WarriorUpgrade_CriRate>},
    {"WarriorUpgrade_DoubleMake", Add<WarriorUpgrade, WarriorUpgrade_DoubleMake>},
    {"WarriorUpgrade_MakeStar", Add<WarriorUpgrade, WarriorUpgrade_MakeStar>},
    {"WarriorUpgrade_MakeFastRate", Add<WarriorUpgrade, WarriorUpgrade_MakeFastRate>},
    {"WarriorUpgrade_BonusStar", Add<WarriorUpgrade, WarriorUpgrade_BonusStar>},
    {"WarriorUpgrade_CombineStar", Add<WarriorUpgrade, WarriorUpgrade_CombineStar>},
    {"WarriorUpgrade_MakeSave", Add<WarriorUpgrade, WarriorUpgrade_MakeSave>},
    {"WarriorUpgrade_AttackSpeed", Add<WarriorUpgrade, WarriorUpgrade_AttackSpeed>},
    {"WarriorUpgrade_MoveSpeed", Add<WarriorUpgrade, WarriorUpgrade_MoveSpeed>},
    {"WarriorUpgrade_MakeBonus", Add<WarriorUpgrade, WarriorUpgrade_MakeBonus>},
    {"WarriorUpgrade_AddCoin", Add<WarriorUpgrade, WarriorUpgrade_AddCoin>},
    {"WarriorUpgrade_OffAddCoin", Add<WarriorUpgrade, WarriorUpgrade_OffAddCoin>},
    {"WarriorUpgrade_GameSpeed", Add<WarriorUpgrade, WarriorUpgrade_GameSpeed>},
    {"WarriorUpgrade_Pet", Add<WarriorUpgrade, WarriorUpgrade_Pet>},
    {"WarriorUpgrade_SpeedMakeStar", Add<WarriorUpgrade, WarriorUpgrade_SpeedMakeStar>},
    {"WarriorUpgrade_CrazyMode", Add<WarriorUpgrade, WarriorUpgrade_CrazyMode>},
    {"WarriorUpgrade_MagicMode", Add<WarriorUpgrade, WarriorUpgrade_MagicMode>},
    {"Upgrade_Auto", Add<WarriorUpgrade, Upgrade_Auto>},
    {"Upgrade_InitTearUp", Add<WarriorUpgrade, Upgrade_InitTearUp>},
    {"Upgrade_MaxPut", Add<WarriorUpgrade, Upgrade_MaxPut>},
};

// The numbers have a gap: 07 and 08 have no entry, so those names count as unknown. Artifact_03 is
// both an entry of its own and the base type through which the whole list is handled.
constexpr ArtifactEntry kArtifacts[] = {
    {"Artifact_00", Add<Artifact_03, Artifact_00>}, {"Artifact_01", Add<Artifact_03, Artifact_01>},
    {"Artifact_02", Add<Artifact_03, Artifact_02>}, {"Artifact_03", Add<Artifact_03, Artifact_03>},
    {"Artifact_04", Add<Artifact_03, Artifact_04>}, {"Artifact_05", Add<Artifact_03, Artifact_05>},
    {"Artifact_06", Add<Artifact_03, Artifact_06>}, {"Artifact_09", Add<Artifact_03, Artifact_09>},
    {"Artifact_10", Add<Artifact_03, Artifact_10>}, {"Artifact_11", Add<Artifact_03, Artifact_11>},
    {"Artifact_12", Add<Artifact_03, Artifact_12>}, {"Artifact_13", Add<Artifact_03, Artifact_13>},
    {"Artifact_14", Add<Artifact_03, Artifact_14>}, {"Artifact_15", Add<Artifact_03, Artifact_15>},
    {"Artifact_16", Add<Artifact_03, Artifact_16>}, {"Artifact_17", Add<Artifact_03, Artifact_17>},
    {"Artifact_18", Add<Artifact_03, Artifact_18>}, {"Artifact_19", Add<Artifact_03, Artifact_19>},
};

// A linear search that returns the first match, or null when the name is not listed. The pointer
// leads into the constant list, so it never dangles.
template <typename Base, size_t N>
const ClassEntry<Base>* Find(const ClassEntry<Base> (&list)[N], std::string_view name) {
  const auto* it = std::find_if(std::begin(list), std::end(list), [&](const ClassEntry<Base>& e) { return e.name == name; });
  return it == std::end(list) ? nullptr : it;
}

// Only the views are copied; they still refer to the literals in the list, so callers may keep
// them after the vector is gone.
template <typename Base, size_t N>
std::vector<std::string_view> Names(const ClassEntry<Base> (&list)[N]) {
  std::vector<std::string_view> names;
  for (const ClassEntry<Base>& e : list) names.push_back(e.name);
  return names;
}

}  // namespace

bool IsUpgradeClass(std::string_view className) { return Find(kRows, className) != nullptr; }

bool IsArtifactClass(std::string_view className) { return Find(kArtifacts, className) != nullptr; }

WarriorUpgrade& AddUpgradeRow(GameObject& holder, std::string_view className) {
  const RowEntry* entry = Find(kRows, className);
  // The view is copied into a std::string because a string_view cannot be joined to a literal with
  // +.
  if (!entry) throw std::invalid_argument("\"" + std::string(className) + "\" is not an upgrade row class");
  return entry->add(holder);
}

Artifact_03& AddArtifact(GameObject& holder, std::string_view className) {
  const ArtifactEntry* entry = Find(kArtifacts, className);
  if (!entry) throw std::invalid_argument("\"" + std::string(className) + "\" is not an artifact class");
  return entry->add(holder);
}

std::vector<std::string_view> UpgradeClassNames() { return Names(kRows); }

std::vector<std::string_view> ArtifactClassNames() { return Names(kArtifacts); }

}  // namespace anvil
