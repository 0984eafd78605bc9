/*
 * Builds and checks compact signed tokens made of three Base64url parts: header, claims and
 * signature. The checker works from the outside in: size and shape, header algorithm, signature,
 * then the claims, and the first failure decides the error returned. Claims are parsed only once
 * the signature over them has verified. No state is kept, and the caller supplies keys, audience
 * and clock, so a check depends only on its arguments.
 */
#include "platform/IdentityToken.h"

#include <nlohmann/json.hpp>

#include "platform/Crypto.h"

namespace anvil {
namespace {

// Counts encoded characters and is tested before any decoding, so an oversized token costs almost
// no work.
constexpr std::size_t kMaxTokenLength = 4096;
constexpr std::string_view kHeader = R"({"alg":"EdDSA","typ":"JWT"})";

// Leaves the claims empty, so nothing read from a refused token reaches the caller.
IdentityCheck Refused(IdentityTokenError error) { return IdentityCheck{error, {}}; }

}  // namespace

std::string_view IdentityTokenErrorName(IdentityTokenError error) {
  switch (error) {
    case IdentityTokenError::None: return "valid";
    case IdentityTokenError::Malformed: return "malformed identity token";
    case IdentityTokenError::Algorithm: return "identity token with an unexpected algorithm";
    case IdentityTokenError::Signature: return "identity token signature does not verify";
    case IdentityTokenError::Issuer: return "identity token from an unknown issuer";
    case IdentityTokenError::Audience: return "identity token made for another product";
    case IdentityTokenError::Expired: return "identity token expired";
    case IdentityTokenError::NotYetValid: return "identity token issued in the future";
  }
  return "?";
}

std::optional<std::string> SignIdentityToken(const IdentityClaims& claims, std::span<const std::uint8_t> privateSeed) {
  const nlohmann::json body = {{"iss", kIdentityTokenIssuer}, {"sub", claims.userId},     {"name", claims.userName},
                               {"aud", claims.audience},       {"iat", claims.issuedAt}, {"exp", claims.expiresAt}};
  // The signature covers this encoded text, not the JSON behind it. The replace handler turns
  // invalid UTF-8, for instance in a user name, into U+FFFD, where the default handler would
  // throw.
  const std::string signingInput =
      Crypto::Base64UrlEncode(kHeader) + "." +
      Crypto::Base64UrlEncode(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  auto signature = Crypto::Ed25519Sign(privateSeed, signingInput);
  if (!signature) return std::nullopt;
  return signingInput + "." + Crypto::Base64UrlEncode(*signature);
}

IdentityCheck VerifyIdentityToken(std::string_view token, std::span<const std::uint8_t> publicKey,
                                  std::string_view audience, std::int64_t nowSeconds, std::int64_t leewaySeconds) {
  if (token.size() > kMaxTokenLength) return Refused(IdentityTokenError::Malformed);
  const std::size_t first = token.find('.');
  // Exactly two dots are required: "a.b" and "a.b.c.d" are both refused. A missing first dot is
  // passed on as npos, because npos + 1 would wrap to 0 and restart the search.
  const std::size_t second = first == std::string_view::npos ? first : token.find('.', first + 1);
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
    return Refused(IdentityTokenError::Malformed);
  }
  auto header = Crypto::Base64UrlDecode(token.substr(0, first));
  auto body = Crypto::Base64UrlDecode(token.substr(first + 1, second - first - 1));
  auto signature = Crypto::Base64UrlDecode(token.substr(second + 1));
  if (!header || !body || !signature) return Refused(IdentityTokenError::Malformed);

  // With exceptions turned off, bad JSON yields a discarded value, which is_object() rejects like
  // any other non-object.
  const auto parsedHeader = nlohmann::json::parse(header->begin(), header->end(), nullptr, false);
  if (!parsedHeader.is_object()) return Refused(IdentityTokenError::Malformed);
  // Only EdDSA is ever accepted, whatever the header asks for ("none" and the HMAC family included).
  const auto alg = parsedHeader.find("alg");
  if (alg == parsedHeader.end() || !alg->is_string() || alg->get<std::string>() != "EdDSA") {
    return Refused(IdentityTokenError::Algorithm);
  }
  // Verified over the received characters as they stand; re-encoding the parsed JSON could change
  // key order or spacing and break a good signature.
  if (!Crypto::Ed25519Verify(publicKey, token.substr(0, second), *signature)) {
    return Refused(IdentityTokenError::Signature);
  }

  const auto claims = nlohmann::json::parse(body->begin(), body->end(), nullptr, false);
  if (!claims.is_object()) return Refused(IdentityTokenError::Malformed);
  // Gives nullptr for a missing key and for a wrong type alike; the pointer refers into `claims`.
  auto text = [&](const char* key) -> const nlohmann::json* {
    auto it = claims.find(key);
    return it != claims.end() && it->is_string() ? &*it : nullptr;
  };
  auto integer = [&](const char* key) -> const nlohmann::json* {
    auto it = claims.find(key);
    return it != claims.end() && it->is_number_integer() ? &*it : nullptr;
  };
  const auto *iss = text("iss"), *sub = text("sub"), *name = text("name"), *aud = text("aud");
  const auto *iat = integer("iat"), *exp = integer("exp");
  if (!iss || !sub || !name || !aud || !iat || !exp) return Refused(IdentityTokenError::Malformed);
  if (iss->get<std::string>() != kIdentityTokenIssuer) return Refused(IdentityTokenError::Issuer);
  if (aud->get<std::string>() != audience) return Refused(IdentityTokenError::Audience);
  IdentityCheck check;
  check.claims = {sub->get<std::string>(), name->get<std::string>(), aud->get<std::string>(), iat->get<std::int64_t>(),
                  exp->get<std::int64_t>()};
  if (check.claims.userId.empty()) return Refused(IdentityTokenError::Malformed);
  // Both ends are inclusive: with iat 1000, exp 1600 and a leeway of 30, times from 970 to 1630
  // pass, 969 is not yet valid and 1631 is expired.
  if (nowSeconds + leewaySeconds < check.claims.issuedAt) return Refused(IdentityTokenError::NotYetValid);
  if (nowSeconds - leewaySeconds > check.claims.expiresAt) return Refused(IdentityTokenError::Expired);
  return check;
}

}  // namespace anvil
