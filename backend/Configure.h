#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "backend/BackendPreferences.h"
#include "backend/Protocol.h"

namespace anvil::PlayORVIK {

// The backend client's fixed texts and numbers.
struct Configure {
  // What the transport hands a reply handler when no reply could be read.
  static constexpr std::string_view MSG_ERROR = "error";
  // Message of a signed reply that does not verify.
  static constexpr std::string_view MSG_HASH = "Please check hash";
  // Message of the no-connection result.
  static constexpr std::string_view MSG_INTERNET = "Please check your internet connection";
  // Message of failures that carry no server message.
  static constexpr std::string_view MSG_UNKNOWN = "Unknown error";
  // Message of a column save with no columns.
  static constexpr std::string_view MSG_NO_DATA = "Please check data";
  // Preference key of this installation's device id.
  static constexpr std::string_view DEVICE_UID = DEVICE_ID_PREFERENCE;
  // Preference key of the access token (kept encrypted at rest).
  static constexpr std::string_view ACCESS_TOKEN = ACCESS_TOKEN_PREFERENCE;
  // Preference key of the last request time stamp used, so time stamps only move forward across runs.
  static constexpr std::string_view LAST_TIMESTAMP = "PlayORVIKLastTimestamp";
  // How far ahead of the clock a kept time stamp may run to stay unique, in seconds: well inside the
  // service's window, so that a kept stamp from a run with the clock ahead never signs out of it.
  static constexpr std::int32_t TIMESTAMP_LEAD_MAX = 60;
  // Time-out of every request, in seconds (applied as a whole number).
  static constexpr float WWW_TIMEOUT = 60.0f;
  // The wait for an access token before a request that needs one, once, in seconds.
  static constexpr float TOKEN_WAIT = 5.0f;
  // The platform code every request carries.
  static constexpr std::string_view PLATFORM = "AOS";
};

// Where the backend is and the product's credentials; held by the engine as `engine.Service<BackendConfig>()`.
// With no API address the game plays offline: every request answers INTERNET without being sent.
struct BackendConfig {
  std::string apiBase;      // scheme and host of the API service, no trailing slash; empty: offline
  std::string storageBase;  // scheme and host of the storage service, same form
  Keys keys;

  // True when requests are sent at all.
  bool Online() const { return !apiBase.empty(); }
  // The addresses and keys of the build settings.
  static BackendConfig FromBuildSettings();
  // The build's keys with both services on one server: the API at `root`, the storage at `root` + "/storage"
  // (`root` "off" or empty: offline).
  static BackendConfig ForServer(std::string_view root);
};

}  // namespace anvil::PlayORVIK
