#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace anvil::server {

// An account's name as stored (lower case): 3 to 32 letters, digits, ".", "-" or "_", compared without
// regard to case; nullopt otherwise.
std::optional<std::string> NormalizeAccountName(std::string_view text);

// A password's Argon2id hash in libsodium's text form (crypto_pwhash_str, its interactive limits: 64 MiB
// and a few tens of milliseconds per hash); nullopt when libsodium cannot make one (out of memory).
std::optional<std::string> HashPassword(std::string_view password);
// True when `password` is the one `hash` was made from (checked in libsodium's constant time).
bool PasswordMatches(const std::string& hash, std::string_view password);

// Failed sign-ins of each name, which slow the next tries down: after kFreeFailures failures in a row a
// name is refused for 1 second, then twice as long after each further failure, at most kMaxLockSeconds,
// whatever the password, until a sign-in succeeds. Kept in memory; safe to call from many threads.
class SignInThrottle {
 public:
  static constexpr int kFreeFailures = 5;
  static constexpr std::int64_t kMaxLockSeconds = 900;

  // The seconds `name` must still wait at `now`; 0 when it may try.
  std::int64_t WaitFor(const std::string& name, std::int64_t now);
  // Counts a failed sign-in of `name`.
  void Failed(const std::string& name, std::int64_t now);
  // A successful sign-in clears the count.
  void Succeeded(const std::string& name);

 private:
  struct Failures {
    int count = 0;
    std::int64_t lockedUntil = 0;
  };
  std::mutex mutex_;
  std::unordered_map<std::string, Failures> failures_;
};

}  // namespace anvil::server
