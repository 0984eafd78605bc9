#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace anvil {

// The names the sprite art draws, a few of each family, for the sprite sheet and the tests.
std::vector<std::string> SampleSpriteNames();

// Paints the named sprites in a grid with their names under them and writes the sheet as a PNG, so
// that an artist can see what each name looks like before drawing a replacement. Needs no display.
bool WriteSpriteSheet(const std::filesystem::path& file, const std::vector<std::string>& names, int cell = 120);

}  // namespace anvil
