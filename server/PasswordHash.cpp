/*
 * Checks account names, hashes passwords with libsodium and slows down repeated failed sign-ins.
 * The throttle expects WaitFor before a password is checked, then Failed or Succeeded with the
 * outcome, under the same spelling of the name, since it compares names exactly.
 */
#include "server/PasswordHash.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>

namespace anvil::server {

std::optional<std::string> NormalizeAccountName(std::string_view text) {
  if (text.size() < 3 || text.size() > 32) return std::nullopt;
  std::string out;
  for (char c : text) {
    // The character functions are undefined for negative values, which a plain char may hold.
    const auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '.' && c != '-' && c != '_') return std::nullopt;
    out += static_cast<char>(std::tolower(u));
  }
  return out;
}

std::optional<std::string> HashPassword(std::string_view password) {
  if (sodium_init() < 0) return std::nullopt;
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    return std::nullopt;
  }
  return std::string(hash);
}

bool PasswordMatches(const std::string& hash, std::string_view password) {
  if (sodium_init() < 0) return false;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::int64_t SignInThrottle::WaitFor(const std::string& name, std::int64_t now) {
  std::lock_guard lock(mutex_);
  auto it = failures_.find(name);
  return it != failures_.end() && it->second.lockedUntil > now ? it->second.lockedUntil - now : 0;
}

void SignInThrottle::Failed(const std::string& name, std::int64_t now) {
  constexpr std::size_t kRemembered = 100000;
  std::lock_guard lock(mutex_);
  // At 100000 names those whose lock has run out are dropped, and their counts with them.
  if (failures_.size() >= kRemembered) std::erase_if(failures_, [now](const auto& f) { return f.second.lockedUntil <= now; });
  Failures& f = failures_[name];
  ++f.count;
  if (f.count >= kFreeFailures) {
    // The fifth failure locks for 1 s, the sixth for 2 s, the fourteenth for 512 s; from the
    // fifteenth, 1024 s is cut to 900. The limit of ten keeps the shift small.
    const int doublings = std::min(f.count - kFreeFailures, 10);
    f.lockedUntil = now + std::min<std::int64_t>(std::int64_t{1} << doublings, kMaxLockSeconds);
  }
}

void SignInThrottle::Succeeded(const std::string& name) {
  std::lock_guard lock(mutex_);
  failures_.erase(name);
}

}  // namespace anvil::server
