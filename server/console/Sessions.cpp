/*
 * Hands out random session tokens and keeps each session in a table under the SHA-256 of its
 * token, so a lookup hashes the token it is given first. Start adds an entry, Find checks and
 * refreshes it, and SetNotice and End change or drop it, with one mutex guarding the table. The
 * caller supplies the time as `now`, in seconds.
 */
#include "server/console/Sessions.h"

#include "platform/Crypto.h"

namespace anvil::server::console {
namespace {

std::string Key(const std::string& token) { return Crypto::Hex(Crypto::Sha256(token)); }

}  // namespace

std::optional<std::string> RandomToken() {
  const auto bytes = Crypto::RandomBytes(32);
  if (!bytes) return std::nullopt;
  return Crypto::Hex(*bytes);
}

std::optional<std::string> Sessions::Start(const std::string& operatorName, const std::string& role, std::int64_t now) {
  auto token = RandomToken();
  auto csrf = RandomToken();
  if (!token || !csrf) return std::nullopt;
  std::lock_guard lock(mutex_);
  // The one full sweep of expired entries; Find drops just the entry it was asked for.
  std::erase_if(sessions_, [now](const auto& s) {
    return now - s.second.lastSeenAt >= kIdleSeconds || now - s.second.startedAt >= kMaxSeconds;
  });
  sessions_[Key(*token)] = Session{operatorName, role, *csrf, now, now, "", false};
  return token;
}

std::optional<Session> Sessions::Find(const std::string& token, std::int64_t now) {
  // 32 bytes make 64 hex digits, so other lengths are refused before hashing.
  if (token.size() != 64) return std::nullopt;
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(Key(token));
  if (it == sessions_.end()) return std::nullopt;
  Session& s = it->second;
  if (now - s.lastSeenAt >= kIdleSeconds || now - s.startedAt >= kMaxSeconds) {
    sessions_.erase(it);
    return std::nullopt;
  }
  s.lastSeenAt = now;
  // Returned as a copy, usable after the lock is released.
  return s;
}

void Sessions::SetNotice(const std::string& token, std::string notice, bool isError) {
  std::lock_guard lock(mutex_);
  if (auto it = sessions_.find(Key(token)); it != sessions_.end()) {
    it->second.notice = std::move(notice);
    it->second.noticeIsError = isError;
  }
}

void Sessions::ClearNotice(const std::string& token) { SetNotice(token, "", false); }

void Sessions::End(const std::string& token) {
  std::lock_guard lock(mutex_);
  sessions_.erase(Key(token));
}

}  // namespace anvil::server::console
