#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace anvil::server::console {

// A signed-in operator's session: who, with which role, the CSRF token its forms carry, and a notice
// shown once on the next page.
struct Session {
  std::string operatorName;
  std::string role;
  std::string csrf;
  std::int64_t startedAt = 0;
  std::int64_t lastSeenAt = 0;
  std::string notice;
  bool noticeIsError = false;
};

// The console's sessions, kept in memory (a restart signs everyone out). The cookie holds a random 32-byte
// token; the table is keyed by its SHA-256, so the tokens themselves are kept nowhere. A session ends
// after kIdleSeconds without a request, kMaxSeconds after its start, or at sign-out. Safe to call from
// many threads.
class Sessions {
 public:
  static constexpr std::int64_t kIdleSeconds = 30 * 60;
  static constexpr std::int64_t kMaxSeconds = 12 * 3600;

  // A new session; its cookie token, or nullopt when no random bytes could be had.
  std::optional<std::string> Start(const std::string& operatorName, const std::string& role, std::int64_t now);
  // The live session of a cookie token, its last-seen time moved to `now`; nullopt for an unknown,
  // forged or expired token.
  std::optional<Session> Find(const std::string& token, std::int64_t now);
  // Sets the notice the session's next page shows.
  void SetNotice(const std::string& token, std::string notice, bool isError);
  // Takes the notice to show (shown once).
  void ClearNotice(const std::string& token);
  void End(const std::string& token);

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, Session> sessions_;
};

// A random token of 32 bytes, as 64 hexadecimal digits; nullopt when no random bytes could be had.
std::optional<std::string> RandomToken();

}  // namespace anvil::server::console
