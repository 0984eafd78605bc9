#include "server/DevelopmentKeys.h"

#include <string_view>

#include "platform/Crypto.h"

namespace anvil::server {

bool IsDevelopmentKey(std::span<const std::uint8_t> publicKey) {
  static constexpr std::string_view kKnown[] = {
      // The development identity key that the tests, the benchmarks and the docs' examples sign with.
      "937e7cd9ea1596387406bf84cc6960d10e3bb897f4df56aea961e2fb754516d0",
      // The first Ed25519 test vector of RFC 8032.
      "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a",
      // The placeholder of server/server-settings.example.ini.
      "0000000000000000000000000000000000000000000000000000000000000000",
  };
  const std::string hex = Crypto::Hex(publicKey);
  for (std::string_view known : kKnown) {
    if (hex == known) return true;
  }
  return false;
}

}  // namespace anvil::server
