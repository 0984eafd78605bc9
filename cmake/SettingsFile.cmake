# The settings file: keys, identifiers and the backup password, as KEY=VALUE lines.
#
# A development file is made once per user, in the user's config folder, and shared by every build folder:
# a save made by one build is read by another, and its encrypted backup with it. A key added to the game
# later is appended to an existing development file with a fresh value, so an older file keeps working.
# A packaged build passes the packager's file and turns the development values off: every key must then
# stand in that file, and nothing is written to it.
#
# Included by Settings.cmake; also runs as a script, which the tests use:
#   cmake -DSETTINGS_FILE=PATH|"" -DDEVELOPMENT=ON|OFF -DWORK_DIR=DIR -P cmake/SettingsFile.cmake
# (an empty SETTINGS_FILE is the per-user development file) prints the file's path.

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# The per-user development file: $XDG_CONFIG_HOME/anvil, else ~/.config/anvil; in FALLBACK_DIR when the
# user has no home folder.
function(anvil_development_settings_path out fallback_dir)
  if(NOT "$ENV{XDG_CONFIG_HOME}" STREQUAL "")
    set(dir "$ENV{XDG_CONFIG_HOME}/anvil")
  elseif(NOT "$ENV{HOME}" STREQUAL "")
    set(dir "$ENV{HOME}/.config/anvil")
  else()
    set(dir "${fallback_dir}")
  endif()
  set(${out} "${dir}/development-settings.ini" PARENT_SCOPE)
endfunction()

function(anvil_random_text out length)
  string(RANDOM LENGTH ${length} ALPHABET "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789" value)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# Keys that no build takes any longer: the social login's key pair, whose private half once let anyone with the
# game sign identity tokens (the identity provider holds its key now, and the game server the public half).
# The header never carries them, a packager's file that holds one is refused, and a development file that
# still holds them is left as it is (older checkouts of the same user may read it) with a warning.
set(ANVIL_RETIRED_SETTINGS SOCIAL_LOGIN_PRIVATE_KEY SOCIAL_LOGIN_PUBLIC_KEY)

# Makes FILE with fresh development values when DEVELOPMENT is on and FILE is missing, and appends the keys
# it lacks; with DEVELOPMENT off, FILE must exist and hold every key (the error names the missing keys, never
# a value). A file made here is readable by its owner alone. Two configures at once (two build folders) wait
# for each other, so both end with the same values.
function(anvil_prepare_settings_file file development work_dir)
  if(NOT development)
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "the settings file \"${file}\" does not exist: a build without development settings "
                          "takes every key from the packager's file (-DANVIL_SETTINGS_FILE=PATH)")
    endif()
  else()
    get_filename_component(dir "${file}" DIRECTORY)
    if(NOT IS_DIRECTORY "${dir}")
      file(MAKE_DIRECTORY "${dir}")
      file(CHMOD "${dir}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    endif()
    file(LOCK "${file}.lock" TIMEOUT 120 RESULT_VARIABLE lock_result)
    if(NOT lock_result EQUAL 0)
      message(FATAL_ERROR "could not lock ${file}.lock: ${lock_result}")
    endif()
    if(NOT EXISTS "${file}")
      file(WRITE "${file}" "# Development settings of this user, shared by every build folder. Never for a release.\n")
      file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE)
    endif()
  endif()

  file(STRINGS "${file}" existing_lines REGEX "^[A-Z_]+=")
  set(existing_keys "")
  foreach(line ${existing_lines})
    string(REGEX MATCH "^([A-Z_]+)=" _ "${line}")
    list(APPEND existing_keys "${CMAKE_MATCH_1}")
  endforeach()

  set(appended "")
  set(missing "")
  macro(anvil_setting_default key value)
    if(NOT "${key}" IN_LIST existing_keys)
      string(APPEND appended "${key}=${value}\n")
      list(APPEND existing_keys "${key}")
      list(APPEND missing "${key}")
    endif()
  endmacro()

  anvil_random_text(backup_password 16)
  anvil_random_text(token_key 32)
  anvil_random_text(game_key 24)
  anvil_random_text(secret_key 32)
  anvil_random_text(service_key 15)
  anvil_setting_default(BACKUP_PASSWORD "${backup_password}")
  anvil_setting_default(TOKEN_KEY "${token_key}")
  anvil_setting_default(GAME_KEY "${game_key}")
  anvil_setting_default(SECRET_KEY "${secret_key}")
  anvil_setting_default(CHANNEL_ENTRY_CLASS "desktop.ChannelBridge")
  # The backend client: the product's channel id and service key (sent in headers) beside the secret key above.
  anvil_setting_default(CHANNEL_ID "quillon")
  anvil_setting_default(SERVICE_KEY "${service_key}")
  # Base addresses of the backend's API and storage services; empty: the game plays offline unless told otherwise.
  anvil_setting_default(BACKEND_API_URL "")
  anvil_setting_default(BACKEND_STORAGE_URL "")
  # The identity provider the social login signs in through; empty: none unless the game is told one.
  anvil_setting_default(IDENTITY_URL "")
  # Pages the game opens in the browser: the privacy policy, the game's store page and the maker's store page.
  anvil_setting_default(PRIVACY_PAGE_URL "https://anvil.invalid/privacy")
  anvil_setting_default(GAME_STORE_URL "https://anvil.invalid/store/anvil")
  anvil_setting_default(MAKER_STORE_URL "https://anvil.invalid/store")
  # The online services: the store page a cross-promoted package id is appended to, the ranking table, the
  # service-info record's key of the interstitial advert network, and the test identity of the service manager.
  anvil_setting_default(STORE_PAGE_PREFIX "https://anvil.invalid/store/app?id=")
  string(RANDOM LENGTH 8 ALPHABET "0123456789ABCDEF" ranking_a)
  string(RANDOM LENGTH 8 ALPHABET "0123456789ABCDEF" ranking_b)
  anvil_setting_default(RANKING_UID "quillon-RANK-${ranking_a}-${ranking_b}")
  anvil_setting_default(INTERSTITIAL_NETWORK "interstitial")
  anvil_setting_default(TEST_USER_ID "g00000000000000000000")
  anvil_setting_default(TEST_GAME_UUID "00000000-0000-4000-8000-000000000000")
  anvil_setting_default(TEST_NICKNAME "Tester")
  # The ad networks: the interstitial network's application ids and zone, the rewarded-video network's
  # application ids, ad units and its 32-digit hexadecimal SDK key, and the plain interstitial's ad units,
  # for Android and iOS.
  anvil_random_text(ad_suffix 12)
  string(RANDOM LENGTH 32 ALPHABET "0123456789abcdef" video_sdk_key)
  anvil_setting_default(AD_INTERSTITIAL_APP_ID_ANDROID "app-android-${ad_suffix}")
  anvil_setting_default(AD_INTERSTITIAL_APP_ID_IOS "app-ios-${ad_suffix}")
  anvil_setting_default(AD_INTERSTITIAL_ZONE_ID "zone-${ad_suffix}")
  anvil_setting_default(AD_VIDEO_APP_ID_ANDROID "video-android-${ad_suffix}")
  anvil_setting_default(AD_VIDEO_APP_ID_IOS "video-ios-${ad_suffix}")
  anvil_setting_default(AD_VIDEO_UNIT_ID_ANDROID "video-unit-android-${ad_suffix}")
  anvil_setting_default(AD_VIDEO_UNIT_ID_IOS "video-unit-ios-${ad_suffix}")
  anvil_setting_default(AD_VIDEO_SDK_KEY "${video_sdk_key}")
  anvil_setting_default(AD_PLAIN_INTERSTITIAL_ID_ANDROID "interstitial-android-${ad_suffix}")
  anvil_setting_default(AD_PLAIN_INTERSTITIAL_ID_IOS "interstitial-ios-${ad_suffix}")

  set(retired "")
  foreach(key ${ANVIL_RETIRED_SETTINGS})
    if("${key}" IN_LIST existing_keys)
      list(APPEND retired "${key}")
    endif()
  endforeach()
  string(REPLACE ";" ", " retired_text "${retired}")
  if(NOT development)
    if(NOT retired STREQUAL "")
      message(FATAL_ERROR "the settings file \"${file}\" holds ${retired_text}, which the game must not carry: the "
                          "identity provider keeps the signing key; remove the line")
    endif()
    if(NOT missing STREQUAL "")
      string(REPLACE ";" ", " missing_text "${missing}")
      message(FATAL_ERROR "the settings file \"${file}\" lacks ${missing_text}")
    endif()
    return()
  endif()
  if(NOT appended STREQUAL "")
    file(APPEND "${file}" "${appended}")
  endif()
  if(NOT retired STREQUAL "")
    message(WARNING "the settings file \"${file}\" still holds ${retired_text}, which no build takes any longer; "
                    "remove those lines once no older checkout needs them")
  endif()
  file(LOCK "${file}.lock" RELEASE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  set(file "${SETTINGS_FILE}")
  if(file STREQUAL "")
    anvil_development_settings_path(file "${WORK_DIR}")
  endif()
  anvil_prepare_settings_file("${file}" "${DEVELOPMENT}" "${WORK_DIR}")
  message("${file}")
endif()
