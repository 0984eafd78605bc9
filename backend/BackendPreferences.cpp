/*
 * Binds a preference store to a file, the build's token key and its one encrypted entry.
 */
#include "backend/BackendPreferences.h"

#include <string>

#include "BuildSettings.h"

namespace anvil {

PreferenceStore MakeDevicePreferences(std::filesystem::path file) {
  return PreferenceStore(std::move(file), settings::TOKEN_KEY, {std::string(ACCESS_TOKEN_PREFERENCE)});
}

}  // namespace anvil
