/*
 * Checks an address before keeping and logging it; a refused one is left out of the warning.
 */
#include "platform/AddressOpener.h"

#include "platform/Log.h"

namespace anvil {

void LoggingAddressOpener::Open(const std::string& address) {
  if (!IsWebAddress(address)) {
    Log::Warning("not a web address, not opened");
    return;
  }
  Remember(address);
  Log::Info("address asked for: " + address);
}

}  // namespace anvil
