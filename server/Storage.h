#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// A coupon as the operator set it up.
struct CouponRow {
  std::string code;           // upper-case letters, digits, "-" and "_"
  std::string itemCode;       // the postbox item code it gives
  std::int64_t itemCount = 0;
  std::int64_t totalLimit = 0;  // redemptions allowed in all; 0: no limit
  std::int64_t usedCount = 0;
  std::int64_t startsAt = 0;    // seconds since 1970 UTC
  std::int64_t endsAt = 0;      // 0: never ends
  std::int64_t expireDays = 99; // life of the postbox item it deposits
  bool disabled = false;
  std::int64_t createdAt = 0;
};

// How a redemption ended.
enum class RedeemStatus { Redeemed, Unknown, Disabled, NotStarted, Expired, AlreadyUsed, LimitReached };

// A redemption: its status and, when redeemed, the item deposited in the player's postbox.
struct Redemption {
  RedeemStatus status = RedeemStatus::Unknown;
  std::string itemCode;
  std::int64_t itemCount = 0;
  std::string postboxUid;
};

// One item of a player's postbox.
struct PostboxRow {
  std::string uid;
  std::string uuid;
  std::string itemCode;
  std::int64_t itemCount = 0;
  std::string message;  // empty: none
  std::string source;   // "coupon:CODE" or "operator"
  std::int64_t createdAt = 0;
  std::int64_t expiresAt = 0;
  std::optional<std::int64_t> usedAt;
  std::optional<std::int64_t> clearedAt;
};

// A news thread of the forum.
struct ThreadRow {
  std::int64_t id = 0;
  std::string language;
  std::string section;
  std::string title;
  std::string url;
  std::int64_t createdAt = 0;
};

// One record of a ranking table, with the pseudonym and nickname of its player.
struct RankingRow {
  std::string pseudonym;
  std::string nickname;
  std::string country;
  double score = 0;
  std::string playerData;
  std::int32_t season = 0;
  std::int64_t updatedAt = 0;
};

// A player's own place in a ranking table.
struct OwnRank {
  std::int64_t rank = 0;  // 1 for the best; 0 when the player has no record
  std::int64_t total = 0;
  std::optional<RankingRow> row;
};

// An earlier version of a cloud record.
struct RecordVersion {
  std::int64_t id = 0;
  std::int64_t savedAt = 0;
  NameValues columns;
};

// A reply kept for the resends of the request it answered.
struct KeptReply {
  int status = 0;
  std::string body;
  bool operator==(const KeptReply&) const = default;
};

// A request as the storage remembers it: its key (made from its signed data), until when it is kept, and
// the digest of the whole request as first received.
struct RequestMark {
  std::string key;
  std::int64_t expiresAt = 0;
  std::string digest;
};

// What is remembered of a request seen before: its digest, and its reply once it was kept (none while the
// request is still being answered, for a request whose reply is not kept, or when it failed half-way).
struct SeenRequest {
  std::string digest;
  std::optional<KeptReply> reply;
};

// An operator of the console: a name, a role ("viewer" reads, "editor" also changes) and the password's
// Argon2id hash, never the password.
struct OperatorRow {
  std::string name;
  std::string role;
  std::string passwordHash;
  std::int64_t createdAt = 0;
};

// One change made by an operator, through the console or the command line: who, when, what (an action
// such as "coupon disable" and its target) and the values before and after, as JSON texts ("null" when
// there was none).
struct AuditRow {
  std::int64_t id = 0;
  std::int64_t at = 0;
  std::string actor;
  std::string action;
  std::string target;
  std::string before;
  std::string after;
};

// A coupon's redemption by one player.
struct RedemptionRow {
  std::string code;
  std::string uuid;
  std::string itemCode;
  std::int64_t itemCount = 0;
  std::int64_t redeemedAt = 0;
};

// A season of a ranking table.
struct SeasonRow {
  std::int32_t season = 0;
  std::int64_t startsAt = 0;
  std::int64_t endsAt = 0;
};

// What happened since a moment: players seen, cloud records saved, coupons redeemed.
struct ActivityCounts {
  std::int64_t playersSeen = 0;
  std::int64_t recordsSaved = 0;
  std::int64_t redemptions = 0;
};

// How a record save ended: saved, refused as another identity's record, refused as a shared record, or
// refused as a request seen before.
enum class SaveOutcome { Saved, NotOwner, ReadOnly, Replayed };

// Where anvil-server keeps its state. The request handlers use only these operations, so an embedded
// database and a shared one serve alike; everything that several server processes must agree on (requests
// seen, tokens, records) lives here and not in a process's memory. Every operation is one transaction:
// it is applied whole or not at all. Operations throw StorageUnavailable or StorageCorrupt.
class Storage {
 public:
  virtual ~Storage() = default;

  // What the storage is, for the server's start line (never a password).
  virtual std::string Describe() const = 0;

  // Remembers a request by its key until `expiresAt`, with the digest of the whole request as received;
  // false when the key was already remembered (a replay or a resend).
  virtual bool RememberRequest(std::string_view key, std::int64_t expiresAt, std::string_view digest) = 0;
  // Keeps the reply given to a remembered request, so that a resend of it gets the same reply.
  virtual void KeepReply(std::string_view key, const KeptReply& reply) = 0;
  // The request remembered under `key`, if it has not been forgotten yet.
  virtual std::optional<SeenRequest> FindRequest(std::string_view key) = 0;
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
  // True when the storage answers (the health check) within about `deadline`; false, or StorageUnavailable,
  // past it.
  virtual bool Ping(std::chrono::milliseconds deadline) = 0;

  // Replaces the columns of the record `skey` when it does not exist or belongs to `owner` (the earlier
  // columns are kept as a version, the `versionsKept` latest of them); NotOwner, and nothing written,
  // when it belongs to another identity, ReadOnly when it is a shared record (owner empty).
  virtual SaveOutcome SaveRecord(std::string_view skey, std::string_view owner, bool isPrivate,
                                 const NameValues& columns, std::int64_t now, std::size_t versionsKept) = 0;
  // RememberRequest and SaveRecord in one transaction: Replayed, with nothing saved, when the request key
  // was remembered before; otherwise the key is remembered whatever the save's outcome, and `savedReply`
  // is kept as its reply when the record was saved.
  virtual SaveOutcome SaveRecordOnce(const RequestMark& request, const KeptReply& savedReply, std::string_view skey,
                                     std::string_view owner, bool isPrivate, const NameValues& columns, std::int64_t now,
                                     std::size_t versionsKept) = 0;
  // The record `skey`.
  virtual std::optional<RecordRow> LoadRecord(std::string_view skey) = 0;
  // Writes a shared record (owner empty) as the operator, keeping the earlier columns as a version.
  virtual void SaveSharedRecord(std::string_view skey, const NameValues& columns, std::int64_t now,
                                std::size_t versionsKept) = 0;
  // The kept versions of a record, newest first.
  virtual std::vector<RecordVersion> RecordVersions(std::string_view skey) = 0;
  // Puts a kept version back as the record's columns (the columns it replaces become a version); false
  // when there is no such version of that record.
  virtual bool RestoreRecordVersion(std::string_view skey, std::int64_t versionId, std::int64_t now,
                                    std::size_t versionsKept) = 0;

  // Coupons. The redemption is one transaction: the coupon checked, one redemption per player, the total
  // limit never exceeded whatever the number of parallel redemptions, and the gift deposited in the
  // player's postbox (item `postboxUid`, living the coupon's expireDays).
  virtual bool AddCoupon(const CouponRow& coupon) = 0;  // false: the code exists
  virtual std::vector<CouponRow> ListCoupons() = 0;
  virtual std::optional<CouponRow> FindCoupon(std::string_view code) = 0;
  virtual bool DisableCoupon(std::string_view code) = 0;  // false: no such code
  virtual Redemption RedeemCoupon(std::string_view code, std::string_view uuid, std::string_view postboxUid,
                                  std::int64_t now) = 0;
  // RememberRequest, RedeemCoupon and KeepReply in one transaction: nullopt, with nothing redeemed, when the
  // request key was remembered before; otherwise the key is remembered whatever the redemption's outcome,
  // and the reply `replyFor` makes of the outcome is kept with it.
  virtual std::optional<Redemption> RedeemCouponOnce(const RequestMark& request, std::string_view code, std::string_view uuid,
                                                     std::string_view postboxUid, std::int64_t now,
                                                     const std::function<KeptReply(const Redemption&)>& replyFor) = 0;
  // Takes the game's acknowledgement of a redeemed coupon's gift (its item code and count): true once per
  // redemption of this player that matches and was not acknowledged yet. Creates nothing.
  virtual bool AcknowledgeRedemption(std::string_view uuid, std::string_view itemCode, std::int64_t itemCount) = 0;

  // The postbox. Items are never deleted: using one stamps usedAt, a clear stamps clearedAt, so the
  // operator can see and restore them.
  virtual void AddPostboxItem(const PostboxRow& item) = 0;
  // The player's items neither used, cleared nor expired at `now`, oldest first.
  virtual std::vector<PostboxRow> OpenPostbox(std::string_view uuid, std::int64_t now) = 0;
  // Every item of the player (the operator's view), oldest first.
  virtual std::vector<PostboxRow> AllPostbox(std::string_view uuid) = 0;
  // Uses one open item of the player: its row when this call used it, nullopt when it is unknown,
  // another player's, expired, cleared or already used (whatever the number of parallel uses).
  virtual std::optional<PostboxRow> UsePostboxItem(std::string_view uuid, std::string_view uid, std::int64_t now) = 0;
  // Clears every open item of the player; the number cleared.
  virtual std::int64_t ClearPostbox(std::string_view uuid, std::int64_t now) = 0;
  // RememberRequest, UsePostboxItem and KeepReply in one transaction: nullopt, with nothing used, when the
  // request key was remembered before; otherwise the reply `replyFor` makes of what UsePostboxItem gives,
  // kept with the request.
  virtual std::optional<KeptReply> UsePostboxItemOnce(
      const RequestMark& request, std::string_view uuid, std::string_view uid, std::int64_t now,
      const std::function<KeptReply(const std::optional<PostboxRow>&)>& replyFor) = 0;
  // RememberRequest, ClearPostbox and KeepReply of `reply` in one transaction; false, with nothing cleared,
  // when the request key was remembered before.
  virtual bool ClearPostboxOnce(const RequestMark& request, const KeptReply& reply, std::string_view uuid, std::int64_t now) = 0;
  // Opens again the items of the player cleared at or after `since`; the number restored.
  virtual std::int64_t RestoreClearedPostbox(std::string_view uuid, std::int64_t since) = 0;
  // Open items of the player.
  virtual std::int64_t CountOpenPostbox(std::string_view uuid, std::int64_t now) = 0;
  // Every player's game id (the operator's send to all).
  virtual std::vector<std::string> AllPlayerIds() = 0;

  // The forum's news threads.
  virtual std::int64_t AddThread(const ThreadRow& thread) = 0;
  virtual std::vector<ThreadRow> ListThreads(std::string_view language, std::string_view section, std::int64_t limit) = 0;
  virtual std::vector<ThreadRow> AllThreads() = 0;
  virtual bool RemoveThread(std::int64_t id) = 0;

  // Rankings: tables made by the operator, with seasons; season 0 is the total ranking.
  virtual bool AddRanking(std::string_view uid, std::string_view title, std::int64_t now) = 0;
  virtual bool RankingExists(std::string_view uid) = 0;
  virtual std::vector<std::pair<std::string, std::string>> ListRankings() = 0;
  // Adds season `season` of a table; false when the table is unknown or the season exists.
  virtual bool AddSeason(std::string_view uid, std::int32_t season, std::int64_t startsAt, std::int64_t endsAt) = 0;
  // The season running at `now` (start ≤ now < end), if any, with its end.
  virtual std::optional<std::pair<std::int32_t, std::int64_t>> CurrentSeason(std::string_view uid, std::int64_t now) = 0;
  // Records the player's score in a season (the player's last record stands).
  virtual void RecordScore(std::string_view uid, std::int32_t season, std::string_view uuid, std::string_view country,
                           double score, std::string_view playerData, std::int64_t now) = 0;
  // RememberRequest, RecordScore in the total ranking (season 0) and in the season running at `now`, and
  // KeepReply of `reply`, in one transaction; false, with nothing recorded, when the request key was
  // remembered before.
  virtual bool RecordScoreOnce(const RequestMark& request, const KeptReply& reply, std::string_view uid, std::string_view uuid,
                               std::string_view country, double score, std::string_view playerData, std::int64_t now) = 0;
  // The best records of a season, best first (ties: the earlier record first); `country` empty for all.
  // The best record of each season of a table that has ended by `now`, the latest season first, at most
  // `limit` seasons.
  virtual std::vector<RankingRow> PastSeasonsTop(std::string_view uid, std::int64_t now, std::int64_t limit) = 0;
  virtual std::vector<RankingRow> RankingOrder(std::string_view uid, std::int32_t season, std::string_view country,
                                               std::int64_t limit) = 0;
  // The player's place in a season.
  virtual OwnRank RankOf(std::string_view uid, std::int32_t season, std::string_view country, std::string_view uuid) = 0;

  // The operator's view of players.
  virtual std::vector<PlayerRow> ListPlayers(std::int64_t limit) = 0;
  // Blocks or unblocks a player; false when unknown.
  virtual bool SetBlocked(std::string_view uuid, bool blocked) = 0;
  // Revokes every token of a player; the number revoked.
  virtual std::int64_t RevokeTokens(std::string_view uuid) = 0;
  // Subscriptions registered by players (only when the operator enables them).
  virtual void AddSubscription(std::string_view uuid, std::string_view product, std::int64_t endsAt) = 0;
  virtual std::vector<std::pair<std::string, std::int64_t>> Subscriptions(std::string_view uuid, std::int64_t now) = 0;

  // The operator's console and command line.
  // Players whose game id is `text` or whose nickname holds it (without regard to case), newest seen first.
  virtual std::vector<PlayerRow> SearchPlayers(std::string_view text, std::int64_t limit) = 0;
  // Redemptions of a coupon (`code` not empty) or of a player (`uuid` not empty), newest first.
  virtual std::vector<RedemptionRow> Redemptions(std::string_view code, std::string_view uuid, std::int64_t limit) = 0;
  // Changes a coupon's limit, end and disabled flag to those of `changed` only when they are still those of
  // `seen` (what the operator was shown): false, and nothing written, when another change came first or
  // the coupon is unknown.
  virtual bool UpdateCoupon(const CouponRow& seen, const CouponRow& changed) = 0;
  // The seasons of a ranking table, the latest first.
  virtual std::vector<SeasonRow> ListSeasons(std::string_view uid) = 0;
  // Ends a running or future season at `now`; false when it is unknown or has ended already.
  virtual bool EndSeason(std::string_view uid, std::int32_t season, std::int64_t now) = 0;
  // Removes the record of the player shown as `pseudonym` from a season; false when there is none.
  virtual bool RemoveRankingRecord(std::string_view uid, std::int32_t season, std::string_view pseudonym) = 0;
  // Counts of what happened at or after `since`.
  virtual ActivityCounts Activity(std::int64_t since) = 0;
  // Operators; AddOperator is false when the name is taken, SetOperatorPassword when it is unknown.
  virtual bool AddOperator(const OperatorRow& row) = 0;
  virtual std::optional<OperatorRow> FindOperator(std::string_view name) = 0;
  virtual std::vector<OperatorRow> ListOperators() = 0;
  // The audit trail: appended to, never changed; the latest `limit` entries, newest first.
  virtual void AddAudit(const AuditRow& row) = 0;
  virtual std::vector<AuditRow> ListAudit(std::int64_t limit) = 0;
};

}  // namespace anvil::server
