#pragma once
#include <functional>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/Storage.h"

namespace anvil::server {

// The shared storage of a deployment: PostgreSQL through libpq, with the same tables, migrations and
// behaviour as the embedded one, so that several anvil-server processes can serve from one database. Every
// operation runs in one transaction on a pooled connection; grants are done the database's way
// (INSERT ... ON CONFLICT DO NOTHING RETURNING, conditional updates, row locks). A connection that breaks is
// dropped and a new one is made at the next request, so the server recovers when the database returns.
// Every wait is bounded: making a connection, each statement (also when the database stalls without closing
// anything), and taking a pooled connection; past a bound the operation throws StorageUnavailable. While
// the database is away, new tries are spaced out with a doubling backoff.
class PgStorage final : public Storage {
 public:
  // Connects, checks the schema version and migrates (one process at a time, under an advisory lock).
  // Throws StorageCorrupt with a message (never the password) for a connection string that does not read,
  // a database out of reach, or a schema newer than this program. At most `poolSize` connections are open.
  // `connection` is a URI or libpq's key-value pairs (StorageAddress.h); `password`, when not empty, is the
  // password (over one in `connection`), so that it need not stand on a command line.
  PgStorage(std::string connection, int poolSize, std::string password = "");
  ~PgStorage() override;
  PgStorage(const PgStorage&) = delete;
  PgStorage& operator=(const PgStorage&) = delete;

  // The schema version this program writes, and the one the database holds.
  static int SchemaVersion();
  // The SQL that brings a database from version `version` to the next (0 makes the first tables). A step
  // only adds (tables, columns with a default, indexes): the processes of the previous version keep
  // serving on the migrated schema during a rollout. What a version stops using a later one drops.
  static const std::string& MigrationStep(int version);
  int StoredSchemaVersion();

  std::string Describe() const override { return describe_; }
  bool RememberRequest(std::string_view key, std::int64_t expiresAt, std::string_view digest) override;
  void KeepReply(std::string_view key, const KeptReply& reply) override;
  std::optional<SeenRequest> FindRequest(std::string_view key) override;
  void ForgetExpiredRequests(std::int64_t now) override;
  PlayerRow UpsertPlayer(const PlayerRow& player) override;
  std::optional<PlayerRow> FindPlayer(std::string_view uuid) override;
  void StoreToken(std::string_view tokenHash, const TokenRow& token) override;
  std::optional<TokenRow> FindToken(std::string_view tokenHash) override;
  bool Ping(std::chrono::milliseconds deadline) override;
  SaveOutcome SaveRecord(std::string_view skey, std::string_view owner, bool isPrivate, const NameValues& columns,
                         std::int64_t now, std::size_t versionsKept) override;
  SaveOutcome SaveRecordOnce(const RequestMark& request, const KeptReply& savedReply, std::string_view skey,
                             std::string_view owner, bool isPrivate, const NameValues& columns, std::int64_t now,
                             std::size_t versionsKept) override;
  std::optional<RecordRow> LoadRecord(std::string_view skey) override;
  void SaveSharedRecord(std::string_view skey, const NameValues& columns, std::int64_t now,
                        std::size_t versionsKept) override;
  std::vector<RecordVersion> RecordVersions(std::string_view skey) override;
  bool RestoreRecordVersion(std::string_view skey, std::int64_t versionId, std::int64_t now,
                            std::size_t versionsKept) override;
  bool AddCoupon(const CouponRow& coupon) override;
  std::vector<CouponRow> ListCoupons() override;
  std::optional<CouponRow> FindCoupon(std::string_view code) override;
  bool DisableCoupon(std::string_view code) override;
  Redemption RedeemCoupon(std::string_view code, std::string_view uuid, std::string_view postboxUid,
                          std::int64_t now) override;
  std::optional<Redemption> RedeemCouponOnce(const RequestMark& request, std::string_view code, std::string_view uuid,
                                             std::string_view postboxUid, std::int64_t now,
                                             const std::function<KeptReply(const Redemption&)>& replyFor) override;
  bool AcknowledgeRedemption(std::string_view uuid, std::string_view itemCode, std::int64_t itemCount) override;
  void AddPostboxItem(const PostboxRow& item) override;
  std::vector<PostboxRow> OpenPostbox(std::string_view uuid, std::int64_t now) override;
  std::vector<PostboxRow> AllPostbox(std::string_view uuid) override;
  std::optional<PostboxRow> UsePostboxItem(std::string_view uuid, std::string_view uid, std::int64_t now) override;
  std::int64_t ClearPostbox(std::string_view uuid, std::int64_t now) override;
  std::optional<KeptReply> UsePostboxItemOnce(const RequestMark& request, std::string_view uuid, std::string_view uid,
                                              std::int64_t now,
                                              const std::function<KeptReply(const std::optional<PostboxRow>&)>& replyFor) override;
  bool ClearPostboxOnce(const RequestMark& request, const KeptReply& reply, std::string_view uuid, std::int64_t now) override;
  std::int64_t RestoreClearedPostbox(std::string_view uuid, std::int64_t since) override;
  std::int64_t CountOpenPostbox(std::string_view uuid, std::int64_t now) override;
  std::vector<std::string> AllPlayerIds() override;
  std::int64_t AddThread(const ThreadRow& thread) override;
  std::vector<ThreadRow> ListThreads(std::string_view language, std::string_view section, std::int64_t limit) override;
  std::vector<ThreadRow> AllThreads() override;
  bool RemoveThread(std::int64_t id) override;
  bool AddRanking(std::string_view uid, std::string_view title, std::int64_t now) override;
  bool RankingExists(std::string_view uid) override;
  std::vector<std::pair<std::string, std::string>> ListRankings() override;
  bool AddSeason(std::string_view uid, std::int32_t season, std::int64_t startsAt, std::int64_t endsAt) override;
  std::optional<std::pair<std::int32_t, std::int64_t>> CurrentSeason(std::string_view uid, std::int64_t now) override;
  void RecordScore(std::string_view uid, std::int32_t season, std::string_view uuid, std::string_view country,
                   double score, std::string_view playerData, std::int64_t now) override;
  bool RecordScoreOnce(const RequestMark& request, const KeptReply& reply, std::string_view uid, std::string_view uuid,
                       std::string_view country, double score, std::string_view playerData, std::int64_t now) override;
  std::vector<RankingRow> PastSeasonsTop(std::string_view uid, std::int64_t now, std::int64_t limit) override;
  std::vector<RankingRow> RankingOrder(std::string_view uid, std::int32_t season, std::string_view country,
                                       std::int64_t limit) override;
  OwnRank RankOf(std::string_view uid, std::int32_t season, std::string_view country, std::string_view uuid) override;
  std::vector<PlayerRow> ListPlayers(std::int64_t limit) override;
  bool SetBlocked(std::string_view uuid, bool blocked) override;
  std::int64_t RevokeTokens(std::string_view uuid) override;
  void AddSubscription(std::string_view uuid, std::string_view product, std::int64_t endsAt) override;
  std::vector<std::pair<std::string, std::int64_t>> Subscriptions(std::string_view uuid, std::int64_t now) override;
  std::vector<PlayerRow> SearchPlayers(std::string_view text, std::int64_t limit) override;
  std::vector<RedemptionRow> Redemptions(std::string_view code, std::string_view uuid, std::int64_t limit) override;
  bool UpdateCoupon(const CouponRow& seen, const CouponRow& changed) override;
  std::vector<SeasonRow> ListSeasons(std::string_view uid) override;
  bool EndSeason(std::string_view uid, std::int32_t season, std::int64_t now) override;
  bool RemoveRankingRecord(std::string_view uid, std::int32_t season, std::string_view pseudonym) override;
  ActivityCounts Activity(std::int64_t since) override;
  bool AddOperator(const OperatorRow& row) override;
  std::optional<OperatorRow> FindOperator(std::string_view name) override;
  std::vector<OperatorRow> ListOperators() override;
  void AddAudit(const AuditRow& row) override;
  std::vector<AuditRow> ListAudit(std::int64_t limit) override;

  class Connection;

  // How long one statement may take before its connection is given up.
  static constexpr std::chrono::milliseconds kStatementDeadline{5000};
  // How long a request waits for a pooled connection.
  static constexpr std::chrono::milliseconds kPoolDeadline{2000};
  // The wait before the first new try after the database went away, doubled at each failed try up to the longest.
  static constexpr std::chrono::milliseconds kFirstRetry{100};
  static constexpr std::chrono::milliseconds kLongestRetry{5000};

 private:
  class Lease;
  // A pooled connection within `poolDeadline`. While the database is away, one request at a time tries
  // it (no sooner than the backoff allows) and the others fail at once.
  Lease Acquire(std::chrono::milliseconds poolDeadline = kPoolDeadline);
  // Back to the pool, or closed when it broke; a probe's outcome ends the outage or extends the backoff.
  void Release(std::unique_ptr<Connection> connection, bool probe);
  // Under the lock: the database failed a connection or a try.
  void Failed();
  // Runs `body` in a transaction, again (up to three times) when the database reports a conflict between
  // concurrent transactions.
  template <typename Fn>
  auto Transaction(Fn body);
  void Migrate();
  // The body of SaveRecord inside a write transaction already open on `c`.
  // The body of RedeemCoupon inside a transaction open on `c`, nothing of a refused one left in it; throws
  // Abort for a refusal. `beforeCount` (when set) sees the redemption before the coupon's count, the last
  // statement, takes the coupon's row.
  Redemption RedeemIn(Connection& c, std::string_view code, std::string_view uuid, std::string_view postboxUid,
                      std::int64_t now, const std::function<void(const Redemption&)>& beforeCount);
  // The bodies of UsePostboxItem and ClearPostbox inside a write transaction already open on `c`.
  std::optional<PostboxRow> UsePostboxItemIn(Connection& c, std::string_view uuid, std::string_view uid, std::int64_t now);
  std::int64_t ClearPostboxIn(Connection& c, std::string_view uuid, std::int64_t now);
  SaveOutcome SaveRecordIn(Connection& c, std::string_view skey, std::string_view owner, bool isPrivate,
                           const NameValues& columns, std::int64_t now, std::size_t versionsKept);
  void ReplaceColumns(Connection& c, std::string_view skey, std::string_view owner, bool isPrivate,
                      const NameValues& columns, std::int64_t now, std::size_t versionsKept, bool existed);

  std::string connection_;
  std::string password_;
  std::string describe_;
  int poolSize_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<Connection>> idle_;
  int open_ = 0;
  // The outage: set when a connection broke or could not be made, ended by a successful try.
  bool outage_ = false;
  bool probing_ = false;
  std::chrono::steady_clock::time_point retryAt_{};
  std::chrono::milliseconds retryDelay_ = kFirstRetry;
};

}  // namespace anvil::server
