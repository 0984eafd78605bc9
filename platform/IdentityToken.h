#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace anvil {

// What a social login identity token says: who signed in, for which product, and when it is good.
struct IdentityClaims {
  std::string userId;        // the player's id at the social login service ("sub")
  std::string userName;      // the display name at the social login service ("name")
  std::string audience;      // the product the token was made for ("aud")
  std::int64_t issuedAt = 0;   // seconds since 1970 UTC ("iat")
  std::int64_t expiresAt = 0;  // seconds since 1970 UTC ("exp")
};

// Why an identity token was refused.
enum class IdentityTokenError { None, Malformed, Algorithm, Signature, Issuer, Audience, Expired, NotYetValid };

// Short English name of a refusal, for logs and error replies.
std::string_view IdentityTokenErrorName(IdentityTokenError error);

// The issuer every identity token of the social login stand-in names.
inline constexpr std::string_view kIdentityTokenIssuer = "anvil-social-login";

// A signed identity token for `claims`: a JSON Web Token (header, claims, signature in unpadded URL Base64
// joined by dots) signed with EdDSA (Ed25519) under a 32-byte private key seed. nullopt for a bad seed.
std::optional<std::string> SignIdentityToken(const IdentityClaims& claims, std::span<const std::uint8_t> privateSeed);

// Outcome of checking an identity token.
struct IdentityCheck {
  IdentityTokenError error = IdentityTokenError::None;
  IdentityClaims claims;  // filled when error is None
  bool ok() const { return error == IdentityTokenError::None; }
};

// Checks a token as a backend checks a platform's sign-in token: exactly the EdDSA algorithm, the signature
// under `publicKey`, the issuer, the audience, and `nowSeconds` within [iat - leeway, exp + leeway]. Any
// input is safe: an oversized or garbled token is refused as Malformed.
IdentityCheck VerifyIdentityToken(std::string_view token, std::span<const std::uint8_t> publicKey,
                                  std::string_view audience, std::int64_t nowSeconds, std::int64_t leewaySeconds);

}  // namespace anvil
