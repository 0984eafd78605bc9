/*
 * Keeps the server's players, tokens, records and seen requests in one SQLite database file in
 * write-ahead-log mode. Reads and some writes borrow a pooled connection through a Lease, which
 * hands it back when it goes out of scope. The request-marking writes go through GroupWrite
 * instead, where one waiting caller commits the queued writes of several callers in a single
 * transaction on a dedicated connection. The "Once" methods record a request key, do the work and
 * store the reply in that same transaction, so a resent request finds either all of it or none.
 * Construction checks and migrates the file first, and a background thread copies the log back
 * into the database.
 */
#include "server/SqliteStorage.h"

#include "server/SqliteConnection.h"
#include "server/StoredColumns.h"

namespace anvil::server {
namespace {

// The schema, one step per version: step i brings a database from version i to i + 1.
const std::vector<std::string>& Migrations() {
  // A step's position is its version number, so new steps go at the end: a database already past
  // an edited or reordered step would not run it again. The last step turns record_columns rows
  // into one JSON array of pairs in position order, so a=1, b=2 becomes [["a","1"],["b","2"]], and
  // it must copy them before dropping the table.
  static const std::vector<std::string> steps = {
      R"sql(
CREATE TABLE players (
  uuid TEXT PRIMARY KEY,
  nickname TEXT NOT NULL,
  version INTEGER NOT NULL,
  platform TEXT NOT NULL,
  pseudonym TEXT NOT NULL UNIQUE,
  created_at INTEGER NOT NULL,
  seen_at INTEGER NOT NULL,
  blocked INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE tokens (
  token_hash TEXT PRIMARY KEY,
  uuid TEXT NOT NULL,
  device TEXT NOT NULL,
  issued_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  revoked INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX tokens_by_uuid ON tokens (uuid);
CREATE TABLE seen_requests (
  request_key TEXT PRIMARY KEY,
  expires_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX seen_requests_by_expiry ON seen_requests (expires_at);
CREATE TABLE records (
  skey TEXT PRIMARY KEY,
  owner TEXT NOT NULL,
  private INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE record_columns (
  skey TEXT NOT NULL,
  col TEXT NOT NULL,
  value TEXT NOT NULL,
  position INTEGER NOT NULL,
  PRIMARY KEY (skey, col)
);
CREATE TABLE record_versions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  skey TEXT NOT NULL,
  columns TEXT NOT NULL,
  saved_at INTEGER NOT NULL
);
CREATE INDEX record_versions_by_key ON record_versions (skey, id);
)sql",
      R"sql(
CREATE TABLE coupons (
  code TEXT PRIMARY KEY,
  item_code TEXT NOT NULL,
  item_count INTEGER NOT NULL,
  total_limit INTEGER NOT NULL,
  used_count INTEGER NOT NULL DEFAULT 0,
  starts_at INTEGER NOT NULL,
  ends_at INTEGER NOT NULL,
  expire_days INTEGER NOT NULL,
  disabled INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE TABLE coupon_redemptions (
  code TEXT NOT NULL,
  uuid TEXT NOT NULL,
  item_code TEXT NOT NULL,
  item_count INTEGER NOT NULL,
  postbox_uid TEXT NOT NULL,
  redeemed_at INTEGER NOT NULL,
  acknowledged INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (code, uuid)
);
CREATE TABLE postbox_items (
  uid TEXT PRIMARY KEY,
  uuid TEXT NOT NULL,
  item_code TEXT NOT NULL,
  item_count INTEGER NOT NULL,
  message TEXT NOT NULL,
  source TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  used_at INTEGER,
  cleared_at INTEGER
);
CREATE INDEX postbox_items_by_player ON postbox_items (uuid, created_at);
CREATE TABLE news_threads (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  language TEXT NOT NULL,
  section TEXT NOT NULL,
  title TEXT NOT NULL,
  url TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE rankings (
  uid TEXT PRIMARY KEY,
  title TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE ranking_seasons (
  ranking_uid TEXT NOT NULL,
  season INTEGER NOT NULL,
  starts_at INTEGER NOT NULL,
  ends_at INTEGER NOT NULL,
  PRIMARY KEY (ranking_uid, season)
);
CREATE TABLE ranking_records (
  ranking_uid TEXT NOT NULL,
  season INTEGER NOT NULL,
  uuid TEXT NOT NULL,
  country TEXT NOT NULL,
  score REAL NOT NULL,
  player_data TEXT NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (ranking_uid, season, uuid)
);
CREATE INDEX ranking_records_by_score ON ranking_records (ranking_uid, season, score DESC, updated_at);
CREATE TABLE subscriptions (
  uuid TEXT NOT NULL,
  product TEXT NOT NULL,
  ends_at INTEGER NOT NULL,
  PRIMARY KEY (uuid, product)
);
)sql",
      // A request remembers the digest of the whole request and, once answered, its reply for resends.
      R"sql(
ALTER TABLE seen_requests ADD COLUMN request_digest TEXT;
ALTER TABLE seen_requests ADD COLUMN reply_status INTEGER;
ALTER TABLE seen_requests ADD COLUMN reply_body TEXT;
)sql",
      // The console's operators and the audit trail of every operator's change.
      R"sql(
CREATE TABLE operators (
  name TEXT PRIMARY KEY,
  role TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE audit_trail (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  at INTEGER NOT NULL,
  actor TEXT NOT NULL,
  action TEXT NOT NULL,
  target TEXT NOT NULL,
  before_value TEXT NOT NULL,
  after_value TEXT NOT NULL
);
CREATE INDEX coupon_redemptions_by_player ON coupon_redemptions (uuid);
)sql",
      // A record is one row: its columns in one JSON value, as its versions keep them.
      R"sql(
ALTER TABLE records ADD COLUMN columns TEXT NOT NULL DEFAULT '[]';
UPDATE records SET columns = (SELECT coalesce(json_group_array(json_array(col, value)), '[]') FROM
  (SELECT col, value FROM record_columns WHERE record_columns.skey = records.skey ORDER BY position));
DROP TABLE record_columns;
)sql",
  };
  return steps;
}

}  // namespace



// The lease owns the connection while it lives and keeps a reference to the storage, which must
// therefore outlive it.
SqliteStorage::Lease::Lease(SqliteStorage& owner, std::unique_ptr<Connection> connection)
    : owner_(owner), connection_(std::move(connection)) {}

// Returning the connection here puts it back on early returns and exceptions too. It goes back as
// it is, which is why readers reset a statement that still has a row before the lease ends: an
// open SELECT would hold its snapshot of the database.
SqliteStorage::Lease::~Lease() {
  std::lock_guard lock(owner_.mutex_);
  owner_.idle_.push_back(std::move(connection_));
}


// Takes the most recently returned connection, or opens a new one when none is idle. Callers
// therefore don't queue for a connection, and the pool grows to the largest number of leases held
// at once.
SqliteStorage::Lease SqliteStorage::Acquire() {
  {
    // The lock covers only the pool; it is released before a new connection is opened, so a slow
    // open doesn't hold up other callers.
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(connection));
    }
  }
  return Lease(*this, MakeConnection());
}

// Opens, checks and migrates the database before the object can be used. StorageUnavailable from
// the check or the migration becomes StorageCorrupt with a hint about another program's lock.
SqliteStorage::SqliteStorage(std::filesystem::path file) : file_(std::move(file)) {
  auto connection = MakeConnection();
  // This wait also covers the migration, because Migrate leases this same connection from the
  // pool.
  connection->SetBusyWait(kOpenBusyWaitMs);
  try {
    connection->Exec("PRAGMA journal_mode = WAL");
    sqlite3_stmt* check = connection->Prepare("PRAGMA quick_check");
    // quick_check gives a single row "ok" for a sound database and otherwise a row for each
    // problem; the first problem found ends the start.
    while (connection->Step(check)) {
      const std::string line = Column(check, 0);
      if (line != "ok") throw StorageCorrupt("the database " + Describe() + " is damaged: " + line);
    }
  } catch (const StorageUnavailable& e) {
    throw StorageCorrupt(std::string(e.what()) + " (is another program holding it locked?)");
  }
  {
    // The block ends the lock before Migrate runs: Migrate calls Acquire, which locks mutex_
    // itself and would deadlock.
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
  }
  try {
    Migrate();
  } catch (const StorageUnavailable& e) {
    throw StorageCorrupt(std::string(e.what()) + " (is another program holding it locked?)");
  }
  // Migrate's lease has ended, so its connection is back in idle_ and gets the normal wait here.
  std::lock_guard lock(mutex_);
  for (auto& idle : idle_) idle->SetBusyWait(kBusyWaitMs);
}

SqliteStorage::~SqliteStorage() {
  {
    // stopping_ changes under the mutex so that the checkpointer cannot miss it between testing
    // its condition and going to sleep.
    std::lock_guard lock(checkpointMutex_);
    stopping_ = true;
  }
  checkpointWake_.notify_all();
  // The thread uses this object's members, so it must finish before they are destroyed. It may not
  // exist: it starts with the first checkpoint request.
  if (checkpointer_.joinable()) checkpointer_.join();
}

namespace {

// Frames in the write-ahead log past which a checkpoint is due (SQLite's own default threshold).
constexpr int kCheckpointFrames = 1000;

}  // namespace

// SQLite calls the hook after a commit in write-ahead-log mode, with the number of frames now in
// the log: 999 asks for nothing, 1000 and above request a checkpoint. The hook keeps a raw pointer
// to this object, so the connection must not outlive it.
std::unique_ptr<SqliteStorage::Connection> SqliteStorage::MakeConnection() {
  auto connection = std::make_unique<Connection>(file_, Describe());
  // Checkpoints run on the checkpointer thread, not inside the commit that passes the threshold, so no
  // writer waits while the log is copied into the database.
  sqlite3_wal_hook(
      connection->Raw(),
      [](void* self, sqlite3*, const char*, int frames) {
        // This runs on the committing thread while its commit call is still in progress, so it
        // only leaves a request. Setting a hook replaces SQLite's automatic checkpoint, which uses
        // the same slot; without this request the log would keep growing.
        if (frames >= kCheckpointFrames) static_cast<SqliteStorage*>(self)->RequestCheckpoint();
        // Any other code would be reported to the committing statement as an error, although its
        // commit has already happened.
        return SQLITE_OK;
      },
      this);
  return connection;
}

// Marks a checkpoint as due and starts the thread on first use. Requests are a flag, not a count:
// ten commits past the threshold during one checkpoint lead to one more pass.
void SqliteStorage::RequestCheckpoint() {
  {
    std::lock_guard lock(checkpointMutex_);
    checkpointDue_ = true;
    // The stopping_ test keeps a late request from starting a thread while the destructor is
    // joining.
    if (!checkpointer_.joinable() && !stopping_) checkpointer_ = std::thread([this] { RunCheckpoints(); });
  }
  checkpointWake_.notify_all();
}

// Body of the checkpointer thread: sleeps until a checkpoint is due, runs it without the lock, and
// ends when stopping_ is set.
void SqliteStorage::RunCheckpoints() {
  // The thread has its own connection, opened at the first checkpoint. It is built directly, not
  // by MakeConnection, so it carries no hook back to this thread.
  std::unique_ptr<Connection> own;
  std::unique_lock lock(checkpointMutex_);
  while (!stopping_) {
    checkpointWake_.wait(lock, [this] { return checkpointDue_ || stopping_; });
    if (stopping_) break;
    // Cleared before the work, not after, so that a request arriving during the checkpoint causes
    // another pass instead of being lost.
    checkpointDue_ = false;
    // Commits call RequestCheckpoint, which takes this mutex; holding it during the copy would
    // make them wait for the disk.
    lock.unlock();
    try {
      if (!own) own = std::make_unique<Connection>(file_, Describe());
      // A passive checkpoint copies what it can without blocking readers or writers.
      sqlite3_wal_checkpoint_v2(own->Raw(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } catch (const std::exception&) {
      // The next commit past the threshold asks again.
    }
    lock.lock();
  }
}

int SqliteStorage::SchemaVersion() { return static_cast<int>(Migrations().size()); }

// The version the file itself carries, which SQLite keeps as 0 until something sets it;
// SchemaVersion is the one this program expects.
int SqliteStorage::StoredSchemaVersion() {
  Lease c = Acquire();
  sqlite3_stmt* s = c->Prepare("PRAGMA user_version");
  const int version = c->Step(s) ? sqlite3_column_int(s, 0) : 0;
  sqlite3_reset(s);
  return version;
}

// Runs the steps the file still lacks. With five steps and a stored version of 2, it runs indexes
// 2, 3 and 4 and leaves version 5; a file already at 5 is left alone.
void SqliteStorage::Migrate() {
  Lease c = Acquire();
  Write(c, [&] {
    sqlite3_stmt* s = c->Prepare("PRAGMA user_version");
    const int stored = c->Step(s) ? sqlite3_column_int(s, 0) : 0;
    sqlite3_reset(s);
    // A newer file is refused, since its tables may no longer match the statements here.
    if (stored > SchemaVersion()) {
      throw StorageCorrupt("the database " + Describe() + " has schema version " + std::to_string(stored) +
                           ", newer than this program's " + std::to_string(SchemaVersion()) +
                           "; use a newer anvil-server");
    }
    for (int v = stored; v < SchemaVersion(); ++v) {
      c->Exec(Migrations()[static_cast<std::size_t>(v)]);
      c->Exec("PRAGMA user_version = " + std::to_string(v + 1));
    }
  });
}

// One caller's place in a group commit. It lives on the stack of GroupWrite, and the queue holds
// only a pointer to it, which stays valid because that caller doesn't return before done is set.
struct SqliteStorage::PendingWrite {
  const std::function<void(Connection&)>* body = nullptr;
  // Filled in by the thread that commits the batch and rethrown on the thread that asked for the
  // write.
  std::exception_ptr error = nullptr;
  // Read and written under groupMutex_; once it is true, error is final.
  bool done = false;
};

// Queues the write and returns once it is committed, or throws what made it fail. While A commits
// alone, B and C queue up; when A finishes, whichever wakes first commits both, and the other
// finds its write done. The body may run on another caller's thread, and it must not call
// GroupWrite itself: leading_ is still set then, so the call would wait forever.
void SqliteStorage::GroupWrite(const std::function<void(Connection&)>& body) {
  PendingWrite mine{&body};
  std::unique_lock lock(groupMutex_);
  pending_.push_back(&mine);
  while (!mine.done) {
    if (leading_) {
      groupDone_.wait(lock);
      continue;
    }
    // No batch is being committed: this caller commits every write waiting now, its own among them.
    leading_ = true;
    std::vector<PendingWrite*> batch;
    // Taking the whole queue leaves it empty for writes arriving during the commit; they form the
    // next batch.
    batch.swap(pending_);
    lock.unlock();
    CommitBatch(batch);
    lock.lock();
    // done and leading_ change under one lock, so a caller that sees neither set knows its write
    // is still queued and can lead.
    for (PendingWrite* write : batch) write->done = true;
    leading_ = false;
    groupDone_.notify_all();
  }
  if (mine.error) std::rethrow_exception(mine.error);
}

// Runs the writes in queue order in one transaction, each in its own savepoint. If the second of
// three throws, the first and third still commit and only the second caller gets the exception.
// Failures are stored in the writes, not thrown, because GroupWrite must go on to mark the batch
// done and wake the others.
void SqliteStorage::CommitBatch(const std::vector<PendingWrite*>& batch) {
  std::lock_guard writers(writeMutex_);
  try {
    // The writer is opened by the first batch and kept for later ones, with writeMutex_ guarding
    // it.
    if (!groupWriter_) {
      groupWriter_ = MakeConnection();
      // A negative cache_size is in KiB, so this is 16 MiB.
      groupWriter_->Exec("PRAGMA cache_size = -16384");
    }
    Connection& c = *groupWriter_;
    // IMMEDIATE takes the write lock at the start, so a busy database fails here, before a body
    // has run, and not halfway through the batch.
    c.Exec("BEGIN IMMEDIATE");
    for (PendingWrite* write : batch) {
      c.Exec("SAVEPOINT one_write");
      try {
        (*write->body)(c);
        c.Exec("RELEASE one_write");
      } catch (...) {
        write->error = std::current_exception();
        // SQLite ends the whole transaction on some failures: then the batch's earlier writes are gone too.
        if (sqlite3_get_autocommit(c.Raw())) throw;
        // ROLLBACK TO undoes the write but leaves the savepoint open; RELEASE then removes it, so
        // the next write starts at the same level.
        sqlite3_exec(c.Raw(), "ROLLBACK TO one_write; RELEASE one_write", nullptr, nullptr, nullptr);
      }
    }
    c.Exec("COMMIT");
  } catch (...) {
    // The transaction could not begin or commit: none of the batch's writes happened.
    if (groupWriter_) sqlite3_exec(groupWriter_->Raw(), "ROLLBACK", nullptr, nullptr, nullptr);
    const std::exception_ptr failure = std::current_exception();
    for (PendingWrite* write : batch) {
      // A write that failed by itself keeps its own error; the others, including those not yet
      // run, get the one that ended the batch.
      if (!write->error) write->error = failure;
    }
  }
}

namespace {

// Records a request key; false when it was recorded before.
bool InsertSeen(SqliteStorage::Connection& c, std::string_view key, std::int64_t expiresAt, std::string_view digest) {
  sqlite3_stmt* s = c.Prepare(
      "INSERT INTO seen_requests (request_key, expires_at, request_digest) VALUES (?, ?, ?) ON CONFLICT DO NOTHING");
  Bind(s, 1, key);
  Bind(s, 2, expiresAt);
  Bind(s, 3, digest);
  c.Step(s);
  // A known key changes no row, so its first digest and expiry stay. Expiry isn't checked here: an
  // expired key still counts as seen until ForgetExpiredRequests deletes it.
  return c.Changes() == 1;
}

// Matches on the key alone, so it changes nothing when the key was never recorded or has been
// forgotten.
void UpdateReply(SqliteStorage::Connection& c, std::string_view key, const KeptReply& reply) {
  sqlite3_stmt* s = c.Prepare("UPDATE seen_requests SET reply_status = ?, reply_body = ? WHERE request_key = ?");
  Bind(s, 1, static_cast<std::int64_t>(reply.status));
  Bind(s, 2, reply.body);
  Bind(s, 3, key);
  c.Step(s);
}

}  // namespace

// The lambda may run on another caller's thread, but GroupWrite returns only after it has
// finished, so capturing these locals by reference works.
bool SqliteStorage::RememberRequest(std::string_view key, std::int64_t expiresAt, std::string_view digest) {
  bool fresh = false;
  GroupWrite([&](Connection& c) { fresh = InsertSeen(c, key, expiresAt, digest); });
  return fresh;
}

void SqliteStorage::KeepReply(std::string_view key, const KeptReply& reply) {
  GroupWrite([&](Connection& c) { UpdateReply(c, key, reply); });
}

// Tells three cases apart: no value for an unknown key, a value without a reply for a request
// recorded but not yet answered, and a value with the reply to send again.
std::optional<SeenRequest> SqliteStorage::FindRequest(std::string_view key) {
  Lease c = Acquire();
  // The digest and reply columns came with a later migration and may be NULL, hence the coalesce
  // calls; reply_status stays raw because its NULL is what marks a missing reply.
  sqlite3_stmt* q = c->Prepare("SELECT coalesce(request_digest, ''), reply_status, coalesce(reply_body, '') "
                               "FROM seen_requests WHERE request_key = ?");
  Bind(q, 1, key);
  if (!c->Step(q)) return std::nullopt;
  SeenRequest seen{Column(q, 0), std::nullopt};
  if (sqlite3_column_type(q, 1) != SQLITE_NULL) seen.reply = KeptReply{sqlite3_column_int(q, 1), Column(q, 2)};
  sqlite3_reset(q);
  return seen;
}

// Deletes strictly earlier expiries: at now = 100 a key expiring at 99 goes and one expiring at
// 100 stays. A forgotten key counts as fresh if it comes again.
void SqliteStorage::ForgetExpiredRequests(std::int64_t now) {
  Lease c = Acquire();
  Write(c, [&] {
    sqlite3_stmt* s = c->Prepare("DELETE FROM seen_requests WHERE expires_at < ?");
    Bind(s, 1, now);
    c->Step(s);
  });
}

// Inserts the player or updates the existing row, then returns the row as stored. For a known uuid
// the pseudonym, created_at and blocked keep their stored values, so the result can differ from
// the argument. A pseudonym already used by another uuid is not covered by ON CONFLICT (uuid) and
// breaks the UNIQUE rule instead.
PlayerRow SqliteStorage::UpsertPlayer(const PlayerRow& player) {
  Lease c = Acquire();
  return Write(c, [&] {
    sqlite3_stmt* s = c->Prepare(
        "INSERT INTO players (uuid, nickname, version, platform, pseudonym, created_at, seen_at) VALUES (?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (uuid) DO UPDATE SET nickname = excluded.nickname, version = excluded.version, "
        "platform = excluded.platform, seen_at = excluded.seen_at");
    Bind(s, 1, player.uuid);
    Bind(s, 2, player.nickname);
    Bind(s, 3, std::int64_t{player.version});
    Bind(s, 4, player.platform);
    Bind(s, 5, player.pseudonym);
    Bind(s, 6, player.createdAt);
    Bind(s, 7, player.seenAt);
    c->Step(s);
    sqlite3_stmt* q = c->Prepare(
        "SELECT uuid, nickname, version, platform, pseudonym, created_at, seen_at, blocked FROM players WHERE uuid = ?");
    Bind(q, 1, player.uuid);
    PlayerRow row;
    if (c->Step(q)) {
      // PlayerRow has version after platform and pseudonym, so the column numbers here are out of
      // order on purpose; they follow the SELECT list.
      row = {Column(q, 0),          Column(q, 1),          Column(q, 3), Column(q, 4),
             sqlite3_column_int(q, 2), sqlite3_column_int64(q, 5), sqlite3_column_int64(q, 6),
             sqlite3_column_int(q, 7) != 0};
    }
    sqlite3_reset(q);
    return row;
  });
}

std::optional<PlayerRow> SqliteStorage::FindPlayer(std::string_view uuid) {
  Lease c = Acquire();
  sqlite3_stmt* q = c->Prepare(
      "SELECT uuid, nickname, version, platform, pseudonym, created_at, seen_at, blocked FROM players WHERE uuid = ?");
  Bind(q, 1, uuid);
  if (!c->Step(q)) return std::nullopt;
  PlayerRow row{Column(q, 0),          Column(q, 1),          Column(q, 3), Column(q, 4),
                sqlite3_column_int(q, 2), sqlite3_column_int64(q, 5), sqlite3_column_int64(q, 6),
                sqlite3_column_int(q, 7) != 0};
  sqlite3_reset(q);
  return row;
}

// A plain INSERT: a hash already stored violates the primary key and does not replace the earlier
// token. revoked starts at its default of 0.
void SqliteStorage::StoreToken(std::string_view tokenHash, const TokenRow& token) {
  Lease c = Acquire();
  Write(c, [&] {
    sqlite3_stmt* s = c->Prepare(
        "INSERT INTO tokens (token_hash, uuid, device, issued_at, expires_at) VALUES (?, ?, ?, ?, ?)");
    Bind(s, 1, tokenHash);
    Bind(s, 2, token.uuid);
    Bind(s, 3, token.device);
    Bind(s, 4, token.issuedAt);
    Bind(s, 5, token.expiresAt);
    c->Step(s);
  });
}

// Finds the token even when it is expired, revoked or its player is blocked; the caller has to
// check those fields. A token whose player row is missing is reported as blocked, through
// coalesce(p.blocked, 1).
std::optional<TokenRow> SqliteStorage::FindToken(std::string_view tokenHash) {
  Lease c = Acquire();
  sqlite3_stmt* q = c->Prepare(
      "SELECT t.uuid, t.device, t.issued_at, t.expires_at, t.revoked, coalesce(p.blocked, 1) "
      "FROM tokens t LEFT JOIN players p ON p.uuid = t.uuid WHERE t.token_hash = ?");
  Bind(q, 1, tokenHash);
  if (!c->Step(q)) return std::nullopt;
  TokenRow row{Column(q, 0), Column(q, 1), sqlite3_column_int64(q, 2), sqlite3_column_int64(q, 3),
               sqlite3_column_int(q, 4) != 0, sqlite3_column_int(q, 5) != 0};
  sqlite3_reset(q);
  return row;
}

// Overwrites the record's columns, first keeping the old ones as a version. The caller must have
// checked ownership and pass the right exists value. An update leaves the stored owner as it is.
void SqliteStorage::ReplaceColumns(Connection& c, std::string_view skey, std::string_view owner, bool isPrivate,
                                   const NameValues& columns, std::int64_t now, std::size_t versionsKept, bool exists) {
  // This must come before the upsert, which overwrites the columns being copied. With versionsKept
  // at 0 nothing is copied, and versions already stored are not trimmed.
  if (exists && versionsKept > 0) {
    // The earlier columns become a version, as they are stored.
    sqlite3_stmt* keep = c.Prepare(
        "INSERT INTO record_versions (skey, columns, saved_at) SELECT skey, columns, ?2 FROM records WHERE skey = ?1");
    Bind(keep, 1, skey);
    Bind(keep, 2, now);
    c.Step(keep);
    sqlite3_stmt* trim = c.Prepare(
        "DELETE FROM record_versions WHERE skey = ?1 AND id <= "
        "(SELECT id FROM record_versions WHERE skey = ?1 ORDER BY id DESC LIMIT 1 OFFSET ?2)");
    // The subquery finds the newest version that is one too many. With 3 kept and ids 10 to 13,
    // offset 3 from the newest is 10, so ids up to 10 go. With 3 or fewer versions it yields NULL
    // and nothing is deleted.
    Bind(trim, 1, skey);
    Bind(trim, 2, static_cast<std::int64_t>(versionsKept));
    c.Step(trim);
  }
  // The whole save is one row.
  sqlite3_stmt* upsert = c.Prepare(
      "INSERT INTO records (skey, owner, private, updated_at, columns) VALUES (?, ?, ?, ?, ?) "
      "ON CONFLICT (skey) DO UPDATE SET private = excluded.private, updated_at = excluded.updated_at, "
      "columns = excluded.columns");
  Bind(upsert, 1, skey);
  Bind(upsert, 2, owner);
  Bind(upsert, 3, std::int64_t{isPrivate ? 1 : 0});
  Bind(upsert, 4, now);
  Bind(upsert, 5, PackColumns(columns));
  c.Step(upsert);
}

// Checks the owner, then saves. Both need to run inside one write transaction, or another writer
// could change the record between them.
SaveOutcome SqliteStorage::SaveRecordIn(Connection& c, std::string_view skey, std::string_view owner, bool isPrivate,
                                        const NameValues& columns, std::int64_t now, std::size_t versionsKept) {
  sqlite3_stmt* q = c.Prepare("SELECT owner FROM records WHERE skey = ?");
  Bind(q, 1, skey);
  const bool exists = c.Step(q);
  const std::string current = exists ? Column(q, 0) : std::string();
  sqlite3_reset(q);
  // An empty stored owner marks a record nobody may overwrite. Testing it first means that a
  // caller with an empty owner is refused too.
  if (exists && current.empty()) return SaveOutcome::ReadOnly;
  if (exists && current != owner) return SaveOutcome::NotOwner;
  ReplaceColumns(c, skey, owner, isPrivate, columns, now, versionsKept, exists);
  return SaveOutcome::Saved;
}

SaveOutcome SqliteStorage::SaveRecord(std::string_view skey, std::string_view owner, bool isPrivate,
                                      const NameValues& columns, std::int64_t now, std::size_t versionsKept) {
  Lease c = Acquire();
  return Write(c, [&] { return SaveRecordIn(*c, skey, owner, isPrivate, columns, now, versionsKept); });
}

// Records the request key and saves in one transaction. The outcome stays Replayed if the key was
// seen before, and then nothing is written.
SaveOutcome SqliteStorage::SaveRecordOnce(const RequestMark& request, const KeptReply& savedReply, std::string_view skey,
                                          std::string_view owner, bool isPrivate, const NameValues& columns,
                                          std::int64_t now, std::size_t versionsKept) {
  SaveOutcome outcome = SaveOutcome::Replayed;
  GroupWrite([&](Connection& c) {
    if (!InsertSeen(c, request.key, request.expiresAt, request.digest)) return;
    outcome = SaveRecordIn(c, skey, owner, isPrivate, columns, now, versionsKept);
    // A refused save still leaves its key recorded, but without a reply, since savedReply would be
    // untrue for it.
    if (outcome == SaveOutcome::Saved) UpdateReply(c, request.key, savedReply);
  });
  return outcome;
}

// Returns no value when the request was seen before. replyFor runs inside the open transaction, so
// it should be quick and must not start another GroupWrite; if it throws, the key and the
// redemption are rolled back together.
std::optional<Redemption> SqliteStorage::RedeemCouponOnce(const RequestMark& request, std::string_view code,
                                                          std::string_view uuid, std::string_view postboxUid,
                                                          std::int64_t now,
                                                          const std::function<KeptReply(const Redemption&)>& replyFor) {
  std::optional<Redemption> outcome;
  GroupWrite([&](Connection& c) {
    if (!InsertSeen(c, request.key, request.expiresAt, request.digest)) return;
    outcome = RedeemIn(c, code, uuid, postboxUid, now);
    UpdateReply(c, request.key, replyFor(*outcome));
  });
  return outcome;
}

// Stores the score under season 0, the total, and under the running season. The newest score
// replaces the earlier one even when it is lower. Returns false, with nothing written, for a
// request seen before.
bool SqliteStorage::RecordScoreOnce(const RequestMark& request, const KeptReply& reply, std::string_view uid,
                                    std::string_view uuid, std::string_view country, double score,
                                    std::string_view playerData, std::int64_t now) {
  bool fresh = false;
  GroupWrite([&](Connection& c) {
    if (!InsertSeen(c, request.key, request.expiresAt, request.digest)) return;
    fresh = true;
    // The total ranking and the season running now, if any, in one statement.
    sqlite3_stmt* s = c.Prepare(
        "INSERT INTO ranking_records (ranking_uid, season, uuid, country, score, player_data, updated_at) "
        "SELECT ?1, season, ?2, ?3, ?4, ?5, ?6 FROM (SELECT 0 AS season UNION SELECT season FROM (SELECT season FROM "
        "ranking_seasons WHERE ranking_uid = ?1 AND starts_at <= ?6 AND ?6 < ends_at ORDER BY season DESC LIMIT 1)) "
        "WHERE true ON CONFLICT (ranking_uid, season, uuid) DO UPDATE SET country = excluded.country, "
        "score = excluded.score, player_data = excluded.player_data, updated_at = excluded.updated_at");
    // A season from 100 to 200 counts at 100 but no longer at 200; if several overlap, the highest
    // number is taken. "WHERE true" is there for SQLite's parser, which would otherwise read ON
    // CONFLICT as a join condition.
    Bind(s, 1, uid);
    Bind(s, 2, uuid);
    Bind(s, 3, country);
    Bind(s, 4, score);
    Bind(s, 5, playerData);
    Bind(s, 6, now);
    c.Step(s);
    UpdateReply(c, request.key, reply);
  });
  return fresh;
}

// Returns the reply it stored, or no value for a request seen before. replyFor is also called when
// no item came back, and that answer is kept as well, so a resend gets the same one.
std::optional<KeptReply> SqliteStorage::UsePostboxItemOnce(
    const RequestMark& request, std::string_view uuid, std::string_view uid, std::int64_t now,
    const std::function<KeptReply(const std::optional<PostboxRow>&)>& replyFor) {
  std::optional<KeptReply> kept;
  GroupWrite([&](Connection& c) {
    if (!InsertSeen(c, request.key, request.expiresAt, request.digest)) return;
    kept = replyFor(UsePostboxItemIn(c, uuid, uid, now));
    UpdateReply(c, request.key, *kept);
  });
  return kept;
}

// The result tells whether the request was new, not whether the postbox held anything to clear.
bool SqliteStorage::ClearPostboxOnce(const RequestMark& request, const KeptReply& reply, std::string_view uuid,
                                     std::int64_t now) {
  bool fresh = false;
  GroupWrite([&](Connection& c) {
    if (!InsertSeen(c, request.key, request.expiresAt, request.digest)) return;
    fresh = true;
    ClearPostboxIn(c, uuid, now);
    UpdateReply(c, request.key, reply);
  });
  return fresh;
}

// A new connection is opened when none is free, and "SELECT 1" takes no lock, so this never waits on
// another request: the deadline is met without being watched.
bool SqliteStorage::Ping(std::chrono::milliseconds) {
  Lease c = Acquire();
  sqlite3_stmt* q = c->Prepare("SELECT 1");
  const bool ok = c->Step(q);
  sqlite3_reset(q);
  return ok;
}

// Returns private records like any others, with the flag set; deciding who may see them is left to
// the caller.
std::optional<RecordRow> SqliteStorage::LoadRecord(std::string_view skey) {
  Lease c = Acquire();
  sqlite3_stmt* q = c->Prepare("SELECT owner, private, updated_at, columns FROM records WHERE skey = ?");
  Bind(q, 1, skey);
  if (!c->Step(q)) return std::nullopt;
  RecordRow row{std::string(skey), Column(q, 0), sqlite3_column_int(q, 1) != 0, sqlite3_column_int64(q, 2),
                UnpackColumns(Column(q, 3))};
  sqlite3_reset(q);
  return row;
}

}  // namespace anvil::server
