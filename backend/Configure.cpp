/*
 * Fills the backend configuration from build constants, or keeps their keys and redirects both
 * services to one server.
 */
#include "backend/Configure.h"

#include "BuildSettings.h"

namespace anvil::PlayORVIK {

BackendConfig BackendConfig::FromBuildSettings() {
  BackendConfig config;
  config.apiBase = settings::BACKEND_API_URL;
  config.storageBase = settings::BACKEND_STORAGE_URL;
  // Without a storage address of its own, storage shares the API's.
  if (config.storageBase.empty()) config.storageBase = config.apiBase;
  config.keys = {settings::SERVICE_KEY, settings::CHANNEL_ID, settings::SECRET_KEY};
  return config;
}

BackendConfig BackendConfig::ForServer(std::string_view root) {
  BackendConfig config = FromBuildSettings();
  std::string base(root);
  while (!base.empty() && base.back() == '/') base.pop_back();
  // Trailing slashes are already gone, so "off/" also means offline.
  if (base == "off") base.clear();
  config.apiBase = base;
  config.storageBase = base.empty() ? "" : base + "/storage";
  return config;
}

}  // namespace anvil::PlayORVIK
