#pragma once
#include <filesystem>

namespace anvil {

// Writes a late game into the save folder `dir` for the frame benchmark: the last chapter reached, every tab
// of the board full of high tiers, coins and diamonds to spare, the first-play guide over.
void WriteLateGameSave(const std::filesystem::path& dir);

}  // namespace anvil
