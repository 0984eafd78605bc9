# The build's settings (cmake/SettingsFile.cmake makes or checks the file), turned into a header at configure
# time. By default the per-user development file; for a release of one's own pass
# -DANVIL_SETTINGS_FILE=PATH -DANVIL_DEVELOPMENT_SETTINGS=OFF (the `package` preset does, with the path in the
# ANVIL_SETTINGS_FILE environment variable). Configuring writes nothing into the source tree.
include(${CMAKE_CURRENT_LIST_DIR}/SettingsFile.cmake)
anvil_development_settings_path(anvil_default_settings "${CMAKE_BINARY_DIR}")
set(ANVIL_SETTINGS_FILE "${anvil_default_settings}" CACHE FILEPATH "Settings file with keys and identifiers")
option(ANVIL_DEVELOPMENT_SETTINGS "Make the settings file, and add the keys it lacks, with fresh development values" ON)
if(ANVIL_SETTINGS_FILE STREQUAL "")
  message(FATAL_ERROR "ANVIL_SETTINGS_FILE is empty: give the packager's settings file")
endif()
anvil_prepare_settings_file("${ANVIL_SETTINGS_FILE}" ${ANVIL_DEVELOPMENT_SETTINGS} "${CMAKE_BINARY_DIR}/generated")

# The build folder names its settings file: anvil-settings.ini links to it (a folder configured before the
# per-user file keeps its own file there).
set(anvil_settings_link "${CMAKE_BINARY_DIR}/anvil-settings.ini")
if(NOT anvil_settings_link STREQUAL ANVIL_SETTINGS_FILE AND (IS_SYMLINK "${anvil_settings_link}" OR NOT EXISTS "${anvil_settings_link}"))
  file(REMOVE "${anvil_settings_link}")
  file(CREATE_LINK "${ANVIL_SETTINGS_FILE}" "${anvil_settings_link}" SYMBOLIC)
endif()

file(STRINGS "${ANVIL_SETTINGS_FILE}" settings_lines REGEX "^[A-Z_]+=")
set(settings_body "")
foreach(line ${settings_lines})
  string(REGEX MATCH "^([A-Z_]+)=(.*)$" _ "${line}")
  set(key "${CMAKE_MATCH_1}")
  set(value "${CMAKE_MATCH_2}")
  if(key IN_LIST ANVIL_RETIRED_SETTINGS)
    continue()
  endif()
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
