#pragma once
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/Crypto.h"
#include "server/PasswordHash.h"
#include "server/Service.h"

namespace anvil::server {

// anvil-server's identity role: the accounts of the sign-in service and the identity tokens it issues.
// An account is a user name and a password, kept in its own SQLite table as an Argon2id hash (libsodium's
// crypto_pwhash_str), never in the clear; or a device: a registration makes an account with a display name
// and hands the device its id and a random secret once, keeping only the secret's hash. A sign-in with the right password gets an identity token signed
// with the provider's Ed25519 key, in the form the game server checks (IdentityToken.h). A wrong password
// and an unknown user get the same refusal; after kFreeFailures failures in a row a user name is refused
// for a while that doubles with every further failure, whatever the password, until a sign-in succeeds.
// Safe to call from many threads.
class IdentityProvider {
 public:
  using Clock = std::function<std::int64_t()>;  // seconds since 1970 UTC

  // Opens (or makes) the accounts database `db`. `signingSeed` is the 32-byte Ed25519 private key seed;
  // `audience` the product the tokens are made for (the game's channel id). Throws std::runtime_error when
  // the database cannot be opened or the seed is not 32 bytes.
  IdentityProvider(const std::filesystem::path& db, const Bytes& signingSeed, std::string audience, Clock clock,
                   std::int64_t tokenLifetimeSeconds = kDefaultTokenLifetime);
  ~IdentityProvider();
  IdentityProvider(const IdentityProvider&) = delete;
  IdentityProvider& operator=(const IdentityProvider&) = delete;

  // Answers one POST: "/identity/register" (fields "user", "password"), "/identity/sign_in" (the same),
  // "/identity/register_device" (field "name") or "/identity/sign_in_device" ("device_id", "device_secret").
  ServiceReply Handle(std::string_view path, std::string_view body);
  // The provider's Ed25519 public key, as the game server's SOCIAL_LOGIN_PUBLIC_KEY names it.
  const std::array<std::uint8_t, 32>& PublicKey() const { return publicKey_; }

  static constexpr std::int64_t kDefaultTokenLifetime = 3600;
  static constexpr int kFreeFailures = SignInThrottle::kFreeFailures;
  static constexpr std::int64_t kMaxLockSeconds = SignInThrottle::kMaxLockSeconds;
  static constexpr std::size_t kMinPassword = 8;
  static constexpr std::size_t kMaxPassword = 256;

 private:
  struct Account {
    std::string userId;
    std::string passwordHash;
  };
  ServiceReply Register(const std::string& user, const std::string& password);
  ServiceReply SignIn(const std::string& user, const std::string& password);
  ServiceReply RegisterDevice(const std::string& name);
  ServiceReply SignInDevice(const std::string& deviceId, const std::string& secretHex);
  // The reply of a successful sign-in: a token for `userId` named `name`, made at `now`.
  ServiceReply Issue(const std::string& userId, const std::string& name, std::int64_t now);
  std::optional<Account> FindAccount(const std::string& user);
  void Exec(const char* sql);

  sqlite3* db_ = nullptr;
  std::mutex dbMutex_;
  Bytes seed_;
  std::array<std::uint8_t, 32> publicKey_{};
  std::string audience_;
  Clock clock_;
  std::int64_t tokenLifetime_;
  std::string decoyHash_;  // checked for an unknown user, so that it takes as long as a wrong password
  SignInThrottle throttle_;
};

// The signing key file of the identity role: 64 hexadecimal digits (the Ed25519 seed), in a file that only
// its owner may read or write. nullopt with `error` otherwise; the key itself never appears in a message.
std::optional<Bytes> LoadSigningKey(const std::filesystem::path& file, std::string* error);

}  // namespace anvil::server
