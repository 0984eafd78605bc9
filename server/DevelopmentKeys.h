#pragma once
#include <cstdint>
#include <span>

namespace anvil::server {

// True for an Ed25519 public key whose private half is no secret: the development identity key of this
// tree's tests and tools, the key of a published test vector, or the placeholder of the example settings.
// Anyone can sign identity tokens for such a key, so a server takes one only when told it is a development
// machine (--dev).
bool IsDevelopmentKey(std::span<const std::uint8_t> publicKey);

}  // namespace anvil::server
