#pragma once
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/Storage.h"

struct sqlite3;
struct sqlite3_stmt;

namespace anvil::server {

// The embedded storage: one SQLite file in WAL mode, with a schema version and migrations run at open. Each
// worker takes a connection from a small pool; writes are immediate transactions with a busy wait. The
// frequent small writes (requests seen, cloud saves) are group-committed: the writes waiting at one moment
// run in one transaction on one writer connection, each in its own savepoint, so one that fails is rolled
// back alone, and every caller returns only after the commit that holds its write.
class SqliteStorage final : public Storage {
 public:
  // Opens (creating when missing) and migrates the database. Throws StorageCorrupt with a message naming
  // the file for a damaged file, a schema newer than this program, or a file another program holds locked.
  explicit SqliteStorage(std::filesystem::path file);
  ~SqliteStorage() override;
  SqliteStorage(const SqliteStorage&) = delete;
  SqliteStorage& operator=(const SqliteStorage&) = delete;

  // The schema version this program writes.
  static int SchemaVersion();
  // The schema version stored in the file.
  int StoredSchemaVersion();

  std::string Describe() const override { return "sqlite " + file_.string(); }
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

 private:
  // A pooled connection, returned to the pool when the lease ends.
  class Lease {
   public:
    Lease(SqliteStorage& owner, std::unique_ptr<Connection> connection);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Connection* operator->() const { return connection_.get(); }
    Connection& operator*() const { return *connection_; }

   private:
    SqliteStorage& owner_;
    std::unique_ptr<Connection> connection_;
  };

  Lease Acquire();
  // A connection of this storage, its commits asking the checkpointer for a checkpoint when the log is long.
  std::unique_ptr<Connection> MakeConnection();
  // Wakes the checkpointer (starting it the first time).
  void RequestCheckpoint();
  void RunCheckpoints();
  void Migrate();
  // Runs a write transaction; the writers of this process take turns here rather than in SQLite's busy wait.
  template <typename Fn>
  auto Write(Lease& connection, Fn body);
  // Runs `body` in the next group commit and returns after that commit; rethrows what `body` threw (its
  // savepoint rolled back) or what the commit threw.
  void GroupWrite(const std::function<void(Connection&)>& body);
  struct PendingWrite;
  // Runs one batch of pending writes in one transaction on the group writer.
  void CommitBatch(const std::vector<PendingWrite*>& batch);
  // Replaces a record's columns inside a write transaction, keeping the earlier ones as a version.
  // The body of SaveRecord inside a write transaction already open on `c`.
  SaveOutcome SaveRecordIn(Connection& c, std::string_view skey, std::string_view owner, bool isPrivate,
                           const NameValues& columns, std::int64_t now, std::size_t versionsKept);
  // The body of RedeemCoupon inside a write transaction already open on `c`: a refusal leaves nothing of
  // the redemption behind and the transaction open.
  Redemption RedeemIn(Connection& c, std::string_view code, std::string_view uuid, std::string_view postboxUid,
                      std::int64_t now);
  // The bodies of UsePostboxItem and ClearPostbox inside a write transaction already open on `c`.
  std::optional<PostboxRow> UsePostboxItemIn(Connection& c, std::string_view uuid, std::string_view uid, std::int64_t now);
  std::int64_t ClearPostboxIn(Connection& c, std::string_view uuid, std::int64_t now);
  void ReplaceColumns(Connection& c, std::string_view skey, std::string_view owner, bool isPrivate,
                      const NameValues& columns, std::int64_t now, std::size_t versionsKept, bool exists);

  std::filesystem::path file_;
  std::mutex mutex_;
  std::mutex writeMutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
  // Group commit: the writes waiting, whether a leader is committing a batch, and the leader's connection.
  std::mutex groupMutex_;
  std::condition_variable groupDone_;
  std::vector<PendingWrite*> pending_;
  bool leading_ = false;
  std::unique_ptr<Connection> groupWriter_;
  // The checkpointer thread and what wakes it.
  std::mutex checkpointMutex_;
  std::condition_variable checkpointWake_;
  bool checkpointDue_ = false;
  bool stopping_ = false;
  std::thread checkpointer_;
};

}  // namespace anvil::server
