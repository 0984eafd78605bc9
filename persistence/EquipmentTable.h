#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/StarTable.h"
#include "platform/TextResources.h"

namespace anvil {

// The tiers of every equipment kind and their names, read from the data table "Equipment" (columns
// Kind, Tier, Name) and checked when loaded: each kind 0..3 lists tiers 1, 2, 3, ... without gaps, each
// with a name. The number of tiers of a kind is its top tier.
class EquipmentTable {
 public:
  static constexpr std::string_view RESOURCE = "Equipment";
  static constexpr int KIND_COUNT = 4;

  // Reads and checks the table; throws DataTableError naming the file, line and column.
  static EquipmentTable Load(const TextResources& resources);
  // Checks a table's text; `fileName` names the file in messages.
  static EquipmentTable FromText(std::string_view text, const std::string& fileName = "Equipment.csv");

  // The top tier of a kind.
  int TopTier(int kind) const { return static_cast<int>(names_[static_cast<size_t>(kind)].size()); }
  // The name of a tier (1-based) of a kind.
  const std::string& Name(int kind, int tier) const { return names_[static_cast<size_t>(kind)][static_cast<size_t>(tier - 1)]; }
  // Every name of a kind, tier 1 first.
  const std::vector<std::string>& Names(int kind) const { return names_[static_cast<size_t>(kind)]; }

 private:
  std::array<std::vector<std::string>, KIND_COUNT> names_;
};

}  // namespace anvil
