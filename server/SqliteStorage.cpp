#include "server/SqliteStorage.h"

#include <sqlite3.h>

#include <map>

namespace anvil::server {
namespace {

// The schema, one step per version: step i brings a database from version i to i + 1.
const std::vector<std::string>& Migrations() {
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
  };
  return steps;
}

// How long a statement waits for another writer, in milliseconds; at open, a file held locked is reported
// after the shorter wait.
constexpr int kBusyWaitMs = 5000;
constexpr int kOpenBusyWaitMs = 1000;

bool IsCorruption(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

}  // namespace

// One SQLite connection with its prepared statements.
class SqliteStorage::Connection {
 public:
  Connection(const std::filesystem::path& file, const std::string& describe) : describe_(describe) {
    const int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
      const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      sqlite3_close(db_);
      db_ = nullptr;
      throw StorageCorrupt("cannot open the database " + describe + ": " + message);
    }
    sqlite3_busy_timeout(db_, kBusyWaitMs);
    sqlite3_extended_result_codes(db_, 1);
    Exec("PRAGMA foreign_keys = ON");
    // Per connection: in WAL mode a commit is durable at the next checkpoint, not fsynced one by one.
    Exec("PRAGMA synchronous = NORMAL");
  }
  ~Connection() {
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }

  [[noreturn]] void Fail(int code, const std::string& what) const {
    const std::string message = what + " in " + describe_ + ": " + sqlite3_errmsg(db_);
    if (IsCorruption(code)) throw StorageCorrupt(message);
    throw StorageUnavailable(message);
  }

  void Exec(const std::string& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
      const std::string text = error ? error : sqlite3_errstr(rc);
      sqlite3_free(error);
      if (IsCorruption(rc)) throw StorageCorrupt("the database " + describe_ + " is damaged: " + text);
      throw StorageUnavailable("database statement failed in " + describe_ + ": " + text);
    }
  }

  // A prepared statement, reset and with its bindings cleared, ready to bind.
  sqlite3_stmt* Prepare(const char* sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
      sqlite3_stmt* statement = nullptr;
      const int rc = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
      if (rc != SQLITE_OK) Fail(rc, "preparing a statement");
      it = statements_.emplace(sql, statement).first;
    }
    sqlite3_reset(it->second);
    sqlite3_clear_bindings(it->second);
    return it->second;
  }

  // Steps a statement: true for a row, false when done.
  bool Step(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3_reset(statement);
    Fail(rc, "a database step");
  }

  // Runs `body` inside an immediate transaction, rolling back when it throws.
  template <typename Fn>
  auto Write(Fn body) {
    Exec("BEGIN IMMEDIATE");
    try {
      if constexpr (std::is_void_v<decltype(body())>) {
        body();
        Exec("COMMIT");
      } else {
        auto result = body();
        Exec("COMMIT");
        return result;
      }
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  int Changes() const { return sqlite3_changes(db_); }
  void SetBusyWait(int ms) { sqlite3_busy_timeout(db_, ms); }
  sqlite3* Raw() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::string describe_;
  std::map<const char*, sqlite3_stmt*> statements_;
};

namespace {

void Bind(sqlite3_stmt* s, int i, std::string_view text) {
  sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}
void Bind(sqlite3_stmt* s, int i, std::int64_t value) { sqlite3_bind_int64(s, i, value); }

std::string Column(sqlite3_stmt* s, int i) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, i))) : std::string();
}

}  // namespace

SqliteStorage::Lease::Lease(SqliteStorage& owner, std::unique_ptr<Connection> connection)
    : owner_(owner), connection_(std::move(connection)) {}

SqliteStorage::Lease::~Lease() {
  std::lock_guard lock(owner_.mutex_);
  owner_.idle_.push_back(std::move(connection_));
}

template <typename Fn>
auto SqliteStorage::Write(Lease& connection, Fn body) {
  std::lock_guard lock(writeMutex_);
  return connection->Write(std::move(body));
}

SqliteStorage::Lease SqliteStorage::Acquire() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(connection));
    }
  }
  return Lease(*this, std::make_unique<Connection>(file_, Describe()));
}

SqliteStorage::SqliteStorage(std::filesystem::path file) : file_(std::move(file)) {
  auto connection = std::make_unique<Connection>(file_, Describe());
  connection->SetBusyWait(kOpenBusyWaitMs);
  try {
    connection->Exec("PRAGMA journal_mode = WAL");
    sqlite3_stmt* check = connection->Prepare("PRAGMA quick_check");
    while (connection->Step(check)) {
      const std::string line = Column(check, 0);
      if (line != "ok") throw StorageCorrupt("the database " + Describe() + " is damaged: " + line);
    }
  } catch (const StorageUnavailable& e) {
    throw StorageCorrupt(std::string(e.what()) + " (is another program holding it locked?)");
  }
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
  }
  try {
    Migrate();
  } catch (const StorageUnavailable& e) {
    throw StorageCorrupt(std::string(e.what()) + " (is another program holding it locked?)");
  }
  std::lock_guard lock(mutex_);
  for (auto& idle : idle_) idle->SetBusyWait(kBusyWaitMs);
}

SqliteStorage::~SqliteStorage() = default;

int SqliteStorage::SchemaVersion() { return static_cast<int>(Migrations().size()); }

int SqliteStorage::StoredSchemaVersion() {
  Lease c = Acquire();
  sqlite3_stmt* s = c->Prepare("PRAGMA user_version");
  const int version = c->Step(s) ? sqlite3_column_int(s, 0) : 0;
  sqlite3_reset(s);
  return version;
}

void SqliteStorage::Migrate() {
  Lease c = Acquire();
  Write(c, [&] {
    sqlite3_stmt* s = c->Prepare("PRAGMA user_version");
    const int stored = c->Step(s) ? sqlite3_column_int(s, 0) : 0;
    sqlite3_reset(s);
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

bool SqliteStorage::RememberRequest(std::string_view key, std::int64_t expiresAt) {
  Lease c = Acquire();
  return Write(c, [&] {
    sqlite3_stmt* s = c->Prepare("INSERT INTO seen_requests (request_key, expires_at) VALUES (?, ?) ON CONFLICT DO NOTHING");
    Bind(s, 1, key);
    Bind(s, 2, expiresAt);
    c->Step(s);
    return c->Changes() == 1;
  });
}

void SqliteStorage::ForgetExpiredRequests(std::int64_t now) {
  Lease c = Acquire();
  Write(c, [&] {
    sqlite3_stmt* s = c->Prepare("DELETE FROM seen_requests WHERE expires_at < ?");
    Bind(s, 1, now);
    c->Step(s);
  });
}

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

SaveOutcome SqliteStorage::SaveRecord(std::string_view skey, std::string_view owner, bool isPrivate,
                                      const NameValues& columns, std::int64_t now, std::size_t versionsKept) {
  Lease c = Acquire();
  return Write(c, [&] {
    sqlite3_stmt* q = c->Prepare("SELECT owner FROM records WHERE skey = ?");
    Bind(q, 1, skey);
    const bool exists = c->Step(q);
    const std::string current = exists ? Column(q, 0) : std::string();
    sqlite3_reset(q);
    if (exists && current.empty()) return SaveOutcome::ReadOnly;
    if (exists && current != owner) return SaveOutcome::NotOwner;
    if (exists && versionsKept > 0) {
      // The earlier columns become a version: a JSON list of [name, value] pairs in column order.
      sqlite3_stmt* keep = c->Prepare(
          "INSERT INTO record_versions (skey, columns, saved_at) "
          "SELECT ?1, coalesce(json_group_array(json_array(col, value)), '[]'), ?2 FROM "
          "(SELECT col, value FROM record_columns WHERE skey = ?1 ORDER BY position)");
      Bind(keep, 1, skey);
      Bind(keep, 2, now);
      c->Step(keep);
      sqlite3_stmt* trim = c->Prepare(
          "DELETE FROM record_versions WHERE skey = ?1 AND id <= "
          "(SELECT id FROM record_versions WHERE skey = ?1 ORDER BY id DESC LIMIT 1 OFFSET ?2)");
      Bind(trim, 1, skey);
      Bind(trim, 2, static_cast<std::int64_t>(versionsKept));
      c->Step(trim);
    }
    sqlite3_stmt* upsert = c->Prepare(
        "INSERT INTO records (skey, owner, private, updated_at) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (skey) DO UPDATE SET private = excluded.private, updated_at = excluded.updated_at");
    Bind(upsert, 1, skey);
    Bind(upsert, 2, owner);
    Bind(upsert, 3, std::int64_t{isPrivate ? 1 : 0});
    Bind(upsert, 4, now);
    c->Step(upsert);
    sqlite3_stmt* clear = c->Prepare("DELETE FROM record_columns WHERE skey = ?");
    Bind(clear, 1, skey);
    c->Step(clear);
    std::int64_t position = 0;
    for (const auto& [name, value] : columns) {
      sqlite3_stmt* add = c->Prepare("INSERT INTO record_columns (skey, col, value, position) VALUES (?, ?, ?, ?)");
      Bind(add, 1, skey);
      Bind(add, 2, name);
      Bind(add, 3, value);
      Bind(add, 4, position++);
      c->Step(add);
    }
    return SaveOutcome::Saved;
  });
}

bool SqliteStorage::Ping() {
  Lease c = Acquire();
  sqlite3_stmt* q = c->Prepare("SELECT 1");
  const bool ok = c->Step(q);
  sqlite3_reset(q);
  return ok;
}

std::optional<RecordRow> SqliteStorage::LoadRecord(std::string_view skey) {
  Lease c = Acquire();
  // One read transaction, so the record and its columns are seen as of one moment.
  c->Exec("BEGIN");
  try {
    sqlite3_stmt* q = c->Prepare("SELECT owner, private, updated_at FROM records WHERE skey = ?");
    Bind(q, 1, skey);
    if (!c->Step(q)) {
      c->Exec("COMMIT");
      return std::nullopt;
    }
    RecordRow row{std::string(skey), Column(q, 0), sqlite3_column_int(q, 1) != 0, sqlite3_column_int64(q, 2), {}};
    sqlite3_reset(q);
    sqlite3_stmt* cols = c->Prepare("SELECT col, value FROM record_columns WHERE skey = ? ORDER BY position");
    Bind(cols, 1, skey);
    while (c->Step(cols)) row.columns.emplace_back(Column(cols, 0), Column(cols, 1));
    c->Exec("COMMIT");
    return row;
  } catch (...) {
    sqlite3_exec(c->Raw(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace anvil::server
