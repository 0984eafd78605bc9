#pragma once
#include <filesystem>
#include <string_view>

#include "platform/PreferenceStore.h"

namespace anvil {

// Device preference keys of the backend client: the device's unique id, and the access token, which the
// store keeps encrypted.
inline constexpr std::string_view DEVICE_ID_PREFERENCE = "PlayORVIKDeviceUniqueID";
inline constexpr std::string_view ACCESS_TOKEN_PREFERENCE = "PlayORVIKAccessToken";

// The game's preference store in `file`: the token key of the build settings, the access token encrypted.
PreferenceStore MakeDevicePreferences(std::filesystem::path file);

}  // namespace anvil
