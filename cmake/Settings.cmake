# Makes the settings file on first configure with fresh development values, then turns it into a header.
# The file is kept in build/ (never committed) and shared by every preset; a packager passes ANVIL_SETTINGS_FILE to use
# its own values.
set(ANVIL_SETTINGS_FILE "${CMAKE_SOURCE_DIR}/build/anvil-settings.ini" CACHE FILEPATH "Settings file with keys and identifiers")

function(anvil_random_text out length)
  string(RANDOM LENGTH ${length} ALPHABET "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789" value)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

if(NOT EXISTS "${ANVIL_SETTINGS_FILE}")
  anvil_random_text(backup_password 16)
  anvil_random_text(token_key 32)
  anvil_random_text(game_key 24)
  anvil_random_text(secret_key 32)
  file(WRITE "${ANVIL_SETTINGS_FILE}"
"# Development settings made on first configure. Replace for a release build.
BACKUP_PASSWORD=${backup_password}
TOKEN_KEY=${token_key}
GAME_KEY=${game_key}
SECRET_KEY=${secret_key}
CHANNEL_ENTRY_CLASS=desktop.ChannelBridge
")
endif()

file(STRINGS "${ANVIL_SETTINGS_FILE}" settings_lines REGEX "^[A-Z_]+=")
set(settings_body "")
foreach(line ${settings_lines})
  string(REGEX MATCH "^([A-Z_]+)=(.*)$" _ "${line}")
  set(key "${CMAKE_MATCH_1}")
  set(value "${CMAKE_MATCH_2}")
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(APPEND settings_body "inline constexpr const char* ${key} = \"${value}\";\n")
endforeach()
file(WRITE "${CMAKE_BINARY_DIR}/generated/BuildSettings.h.tmp"
"// Generated from the settings file at configure time; do not edit.
#pragma once
namespace anvil::settings {
${settings_body}}  // namespace anvil::settings
")
configure_file("${CMAKE_BINARY_DIR}/generated/BuildSettings.h.tmp" "${CMAKE_BINARY_DIR}/generated/BuildSettings.h" COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ANVIL_SETTINGS_FILE}")
