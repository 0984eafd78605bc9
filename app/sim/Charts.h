#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/sim/PlayMinute.h"
#include "app/sim/SimOptions.h"

namespace anvil {

// The charts of a set of runs, drawn by gnuplot into `dir` as PNG files: the chapter fought in and the
// coins against days (the median of the runs with their spread), and the days to each chapter. The data
// and the script stay beside them, so a chart can be restyled and drawn again by hand. Returns an empty
// string, or what went wrong.
std::string DrawCharts(const SimOptions& options, const std::vector<std::vector<PlayMinute>>& runs,
                       const nlohmann::json& summary, const std::filesystem::path& dir);

// The names of the chart files DrawCharts makes.
const std::vector<std::string>& ChartFiles();

}  // namespace anvil
