#pragma once

namespace anvil::test {

// The development identity key of the tests, benchmarks and docs' examples: its private half stands here, so
// anyone can sign identity tokens with it, and anvil-server takes its public key only with --dev.
inline constexpr const char* kDevelopmentIdentitySeed = "4f1c2a9e7d3b5a6c8e0f1d2c3b4a59687766554433221100ffeeddccbbaa9988";
inline constexpr const char* kDevelopmentIdentityPublicKey =
    "937e7cd9ea1596387406bf84cc6960d10e3bb897f4df56aea961e2fb754516d0";

}  // namespace anvil::test
