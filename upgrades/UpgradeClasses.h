#pragma once
#include <string_view>
#include <vector>

namespace anvil {

class Artifact_03;
class GameObject;
class WarriorUpgrade;

// The classes the tables' "Class" column names: each upgrade row and artifact class is listed here once,
// by the name the tables give it, with the function that adds it to an object. The table checks and the
// scene builder both ask this list, so a class known to one is known to the other.

// True for the upgrade row classes the game knows.
bool IsUpgradeClass(std::string_view className);
// True for the artifact classes the game knows.
bool IsArtifactClass(std::string_view className);

// Adds the row component of `className` to `holder`; a name the game does not know throws
// std::invalid_argument naming it (the table checks refuse such a name at load, before any is built).
WarriorUpgrade& AddUpgradeRow(GameObject& holder, std::string_view className);
// Adds the artifact component of `className` to `holder`; an unknown name throws as above.
Artifact_03& AddArtifact(GameObject& holder, std::string_view className);

// Every name of each list, in the order they are listed.
std::vector<std::string_view> UpgradeClassNames();
std::vector<std::string_view> ArtifactClassNames();

}  // namespace anvil
