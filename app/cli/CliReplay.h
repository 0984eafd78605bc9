#pragma once
#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/session/SessionRecord.h"

namespace anvil {

// Plays a recorded session again headless on `saveDir` (which must be empty or new: the record's own
// start files are written into it) with the tables of `tablesDir`, and returns the final `state`. Throws
// std::runtime_error with a message when the tables are not the ones the record was made with, or when
// the game does not follow the record (an input comes at a frame already passed).
nlohmann::json ReplaySession(const SessionRecord& record, const std::filesystem::path& saveDir,
                             const std::filesystem::path& tablesDir);

}  // namespace anvil
