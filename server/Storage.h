#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/HttpClient.h"

namespace anvil::server {

// A storage failure that may pass (the database is busy or out of reach): the request fails with a clear
// error and nothing of it is applied.
struct StorageUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The database is damaged or cannot be used by this program: the server stops rather than serve wrong data.
struct StorageCorrupt : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A player as the backend knows it: the game id, what the last access request said, and a stable pseudonym
// shown to others in place of the game id.
struct PlayerRow {
  std::string uuid;
  std::string nickname;
  std::string platform;
  std::string pseudonym;
  std::int32_t version = 0;
  std::int64_t createdAt = 0;
  std::int64_t seenAt = 0;
  bool blocked = false;
};

// An access token, known only by the hash of its text: whose it is, for which device, and until when.
struct TokenRow {
  std::string uuid;
  std::string device;
  std::int64_t issuedAt = 0;
  std::int64_t expiresAt = 0;
  bool revoked = false;
  bool playerBlocked = false;  // the owning player is blocked (or unknown)
};

// A cloud record: its key, the social identity that owns it (empty for a shared record written by the
// operator), and its columns (a one-value record has the single column "value").
struct RecordRow {
  std::string skey;
  std::string owner;
  bool isPrivate = false;
  std::int64_t updatedAt = 0;
  NameValues columns;
};

// How a record save ended: saved, refused as another identity's record, or refused as a shared record.
enum class SaveOutcome { Saved, NotOwner, ReadOnly };

// Where anvil-server keeps its state. The request handlers use only these operations, so an embedded
// database and a shared one serve alike; everything that several server processes must agree on (requests
// seen, tokens, records) lives here and not in a process's memory. Every operation is one transaction:
// it is applied whole or not at all. Operations throw StorageUnavailable or StorageCorrupt.
class Storage {
 public:
  virtual ~Storage() = default;

  // What the storage is, for the server's start line (never a password).
  virtual std::string Describe() const = 0;

  // Remembers a request by its key until `expiresAt`; false when the key was already remembered (a replay).
  virtual bool RememberRequest(std::string_view key, std::int64_t expiresAt) = 0;
  // Forgets the requests remembered until before `now`.
  virtual void ForgetExpiredRequests(std::int64_t now) = 0;

  // Creates the player at its first access (with `player.pseudonym` and `createdAt`) or updates its
  // nickname, version, platform and last-seen time; returns the stored row.
  virtual PlayerRow UpsertPlayer(const PlayerRow& player) = 0;
  // The player with this game id.
  virtual std::optional<PlayerRow> FindPlayer(std::string_view uuid) = 0;

  // Stores a token under the hash of its text.
  virtual void StoreToken(std::string_view tokenHash, const TokenRow& token) = 0;
  // The token with this hash, with whether its player is blocked.
  virtual std::optional<TokenRow> FindToken(std::string_view tokenHash) = 0;
  // True when the storage answers (the health check).
  virtual bool Ping() = 0;

  // Replaces the columns of the record `skey` when it does not exist or belongs to `owner` (the earlier
  // columns are kept as a version, the `versionsKept` latest of them); NotOwner, and nothing written,
  // when it belongs to another identity, ReadOnly when it is a shared record (owner empty).
  virtual SaveOutcome SaveRecord(std::string_view skey, std::string_view owner, bool isPrivate,
                                 const NameValues& columns, std::int64_t now, std::size_t versionsKept) = 0;
  // The record `skey`.
  virtual std::optional<RecordRow> LoadRecord(std::string_view skey) = 0;
};

}  // namespace anvil::server
