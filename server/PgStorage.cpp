/*
 * Keeps the game's data in PostgreSQL through libpq. The constructor checks the connection string
 * and migrates the schema; after that a method borrows a pooled connection as a Lease, runs
 * prepared statements on it, and the Lease's end hands it back. Work of several statements goes
 * through Transaction, which tries again after a lost race. The methods ending in Once put a
 * request's mark and its effect in one transaction, so that a resend does not act twice. A failed
 * connection starts an outage shared by the whole pool, during which one caller at a time probes
 * the database and the others are refused at once.
 */
#include "server/PgStorage.h"

#include <poll.h>

#include <libpq-fe.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <map>

#include <nlohmann/json.hpp>

#include "server/StoredColumns.h"

namespace anvil::server {
namespace {

// The schema, one step per version (the same tables as the embedded storage; postbox items carry an
// insertion counter for their order).
const std::vector<std::string>& Migrations() {
  // Step i takes a database from version i to i + 1, and the length of the vector is the schema
  // version, four here. A database stores just the number it has reached, so an edit to a step it
  // has already run changes nothing there; a change to the tables has to be a new step at the end.
  static const std::vector<std::string> steps = {
      R"sql(
CREATE TABLE players (
  uuid TEXT PRIMARY KEY,
  nickname TEXT NOT NULL,
  version INTEGER NOT NULL,
  platform TEXT NOT NULL,
  pseudonym TEXT NOT NULL UNIQUE,
  created_at BIGINT NOT NULL,
  seen_at BIGINT NOT NULL,
  blocked INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE tokens (
  token_hash TEXT PRIMARY KEY,
  uuid TEXT NOT NULL,
  device TEXT NOT NULL,
  issued_at BIGINT NOT NULL,
  expires_at BIGINT NOT NULL,
  revoked INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX tokens_by_uuid ON tokens (uuid);
CREATE TABLE seen_requests (
  request_key TEXT PRIMARY KEY,
  expires_at BIGINT NOT NULL
);
CREATE INDEX seen_requests_by_expiry ON seen_requests (expires_at);
CREATE TABLE records (
  skey TEXT PRIMARY KEY,
  owner TEXT NOT NULL,
  private INTEGER NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE TABLE record_columns (
  skey TEXT NOT NULL,
  col TEXT NOT NULL,
  value TEXT NOT NULL,
  position INTEGER NOT NULL,
  PRIMARY KEY (skey, col)
);
CREATE TABLE record_versions (
  id BIGSERIAL PRIMARY KEY,
  skey TEXT NOT NULL,
  columns TEXT NOT NULL,
  saved_at BIGINT NOT NULL
);
CREATE INDEX record_versions_by_key ON record_versions (skey, id);
)sql",
      R"sql(
CREATE TABLE coupons (
  code TEXT PRIMARY KEY,
  item_code TEXT NOT NULL,
  item_count BIGINT NOT NULL,
  total_limit BIGINT NOT NULL,
  used_count BIGINT NOT NULL DEFAULT 0,
  starts_at BIGINT NOT NULL,
  ends_at BIGINT NOT NULL,
  expire_days BIGINT NOT NULL,
  disabled INTEGER NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL
);
CREATE TABLE coupon_redemptions (
  code TEXT NOT NULL,
  uuid TEXT NOT NULL,
  item_code TEXT NOT NULL,
  item_count BIGINT NOT NULL,
  postbox_uid TEXT NOT NULL,
  redeemed_at BIGINT NOT NULL,
  acknowledged INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (code, uuid)
);
CREATE TABLE postbox_items (
  uid TEXT PRIMARY KEY,
  uuid TEXT NOT NULL,
  item_code TEXT NOT NULL,
  item_count BIGINT NOT NULL,
  message TEXT NOT NULL,
  source TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  expires_at BIGINT NOT NULL,
  used_at BIGINT,
  cleared_at BIGINT,
  seq BIGSERIAL NOT NULL
);
CREATE INDEX postbox_items_by_player ON postbox_items (uuid, created_at);
CREATE TABLE news_threads (
  id BIGSERIAL PRIMARY KEY,
  language TEXT NOT NULL,
  section TEXT NOT NULL,
  title TEXT NOT NULL,
  url TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE TABLE rankings (
  uid TEXT PRIMARY KEY,
  title TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE TABLE ranking_seasons (
  ranking_uid TEXT NOT NULL,
  season INTEGER NOT NULL,
  starts_at BIGINT NOT NULL,
  ends_at BIGINT NOT NULL,
  PRIMARY KEY (ranking_uid, season)
);
CREATE TABLE ranking_records (
  ranking_uid TEXT NOT NULL,
  season INTEGER NOT NULL,
  uuid TEXT NOT NULL,
  country TEXT NOT NULL,
  score DOUBLE PRECISION NOT NULL,
  player_data TEXT NOT NULL,
  updated_at BIGINT NOT NULL,
  PRIMARY KEY (ranking_uid, season, uuid)
);
CREATE INDEX ranking_records_by_score ON ranking_records (ranking_uid, season, score DESC, updated_at);
CREATE TABLE subscriptions (
  uuid TEXT NOT NULL,
  product TEXT NOT NULL,
  ends_at BIGINT NOT NULL,
  PRIMARY KEY (uuid, product)
);
)sql",
      // A request remembers the digest of the whole request and, once answered, its reply for resends.
      R"sql(
ALTER TABLE seen_requests ADD COLUMN request_digest TEXT, ADD COLUMN reply_status INTEGER, ADD COLUMN reply_body TEXT;
)sql",
      // The console's operators and the audit trail of every operator's change.
      R"sql(
CREATE TABLE operators (
  name TEXT PRIMARY KEY,
  role TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE TABLE audit_trail (
  id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  at BIGINT NOT NULL,
  actor TEXT NOT NULL,
  action TEXT NOT NULL,
  target TEXT NOT NULL,
  before_value TEXT NOT NULL,
  after_value TEXT NOT NULL
);
CREATE INDEX coupon_redemptions_by_player ON coupon_redemptions (uuid);
)sql",
  };
  return steps;
}

// The advisory lock key under which one process at a time migrates.
constexpr std::int64_t kMigrationLock = 0x616e76696c;  // "anvil"

// A transaction that lost a race with another (serialization failure or deadlock) and may be tried again.
struct RetryTransaction : StorageUnavailable {
  using StorageUnavailable::StorageUnavailable;
};

// A refusal that must undo the steps of its transaction taken so far.
struct Abort {
  // Where this is caught decides what is undone. Thrown out of Transaction, as in RedeemCoupon, it
  // rolls everything back. Caught inside the body, as in RedeemCouponOnce, the transaction goes on
  // to commit, so the code that throws must have removed its own rows first.
  RedeemStatus status;
};

using Param = std::optional<std::string>;

// Parameters travel as text, and the overload picks the form. A plain int converts equally well to
// the 64-bit and the double overload, which is ambiguous, so callers with a smaller integer or a
// bool make it a std::int64_t first.
std::string Text(std::string_view v) { return std::string(v); }
std::string Text(std::int64_t v) { return std::to_string(v); }
std::string Text(double v) {
  char buffer[64];
  // to_chars writes the shortest text that reads back as the same double. RankOf needs that, since
  // it compares a score it has read with the stored ones for equality; std::to_string would cut
  // the score to six decimals.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, end);
}

// A connection string to show: the same without its password.
std::string Redacted(const std::string& connection) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(connection.c_str(), &error);
  if (!options) {
    if (error) PQfreemem(error);
    return "postgresql (a connection string that does not read)";
  }
  std::string user, host, port, db;
  // The list ends at an entry without a keyword, and an option the string does not set has a null
  // value. Just the four parts picked here are shown, so the password and options not known here
  // stay out of messages.
  for (PQconninfoOption* o = options; o->keyword; ++o) {
    if (!o->val) continue;
    const std::string key = o->keyword;
    if (key == "user") user = o->val;
    // A host name wins over a numeric address whichever of the two comes first in the list.
    if (key == "host" || (key == "hostaddr" && host.empty())) host = o->val;
    if (key == "port") port = o->val;
    if (key == "dbname") db = o->val;
  }
  PQconninfoFree(options);
  return "postgresql://" + (user.empty() ? "" : user + "@") + (host.empty() ? "localhost" : host) +
         (port.empty() ? "" : ":" + port) + "/" + db;
}

}  // namespace

// A result: rows of texts, null marks kept.
class PgResult {
 public:
  // Takes over the PGresult and clears it at the end of its life. A move leaves null behind, which
  // PQclear accepts.
  explicit PgResult(PGresult* r) : r_(r) {}
  ~PgResult() { PQclear(r_); }
  PgResult(PgResult&& o) noexcept : r_(std::exchange(o.r_, nullptr)) {}
  PgResult(const PgResult&) = delete;
  int Rows() const { return PQntuples(r_); }
  // A null reads as an empty text here, so a caller that must tell the two apart asks Null first.
  std::string Get(int row, int col) const { return PQgetvalue(r_, row, col); }
  bool Null(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }
  // An SQL null would reach stoll as an empty text and throw std::invalid_argument. Queries on
  // columns that may be null therefore use coalesce, OptionalInt or a Null check.
  std::int64_t Int(int row, int col) const { return std::stoll(Get(row, col)); }
  double Double(int row, int col) const { return std::stod(Get(row, col)); }
  std::optional<std::int64_t> OptionalInt(int row, int col) const {
    if (Null(row, col)) return std::nullopt;
    return Int(row, col);
  }

 private:
  PGresult* r_;
};

// One libpq connection with its prepared statements.
class PgStorage::Connection {
 public:
  Connection(const std::string& connection, const std::string& password, const std::string& describe)
      : describe_(describe) {
    // The connection string is expanded as libpq's "dbname"; a password given apart comes after it and wins.
    // The time limits and keepalives come before it, so a connection string may set its own.
    const std::string options = "-c statement_timeout=" + std::to_string(PgStorage::kStatementDeadline.count());
    // The two arrays run side by side and end at the first null keyword. Without a password its
    // place holds null, which ends the list one entry early; a new option must go in at the same
    // position in both.
    const char* keywords[] = {"connect_timeout", "keepalives",         "keepalives_idle", "keepalives_interval",
                              "keepalives_count", "tcp_user_timeout", "options",         "dbname",
                              password.empty() ? nullptr : "password", nullptr};
    const char* values[] = {"2",     "1",  "5", "2", "3", "5000", options.c_str(), connection.c_str(),
                            password.empty() ? nullptr : password.c_str(), nullptr};
    conn_ = PQconnectdbParams(keywords, values, 1);
    // PQconnectdbParams returns an object even when the connection failed, and it has to be
    // finished too. The message is copied first because it belongs to that object. The destructor
    // does not run after a throw from a constructor, so this is done by hand.
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
      std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
      while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
      PQfinish(conn_);
      conn_ = nullptr;
      throw StorageUnavailable("cannot reach the database " + describe + ": " + message);
    }
    // Notices are dropped; libpq would print them on stderr, for example the one for CREATE TABLE
    // IF NOT EXISTS when the table is there.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
  }
  ~Connection() { PQfinish(conn_); }

  // The pointer is null after Await has given the connection up, so this is asked before a
  // rollback and when the lease ends.
  bool Broken() const { return !conn_ || PQstatus(conn_) != CONNECTION_OK; }

  // Whether an idle connection can be used, without a round trip: the database sends nothing to an idle
  // connection of ours unless it drops it (a restart, an administrator's terminate), when its farewell and
  // the end of the stream wait on the socket. A socket with anything to read is not reused.
  bool StillOpen() const {
    if (Broken()) return false;
    // A timeout of 0 makes poll answer at once. Its result 0 means nothing to read and no hang-up;
    // an error of poll itself also counts as not open.
    pollfd readable{PQsocket(conn_), POLLIN, 0};
    return ::poll(&readable, 1, 0) == 0;
  }

  // How long one statement may take before the connection is given up (the database may have stalled
  // without closing anything, so the server's own statement limit cannot be relied on).
  void SetDeadline(std::chrono::milliseconds deadline) { deadline_ = deadline; }

  // Runs a statement with text parameters; prepared once per connection.
  PgResult Run(const char* sql, std::initializer_list<Param> params = {}) {
    auto it = prepared_.find(sql);
    if (it == prepared_.end()) {
      // Entries are not removed from the map, so its size gives a name not yet used on this
      // connection: q0, q1 and so on.
      const std::string name = "q" + std::to_string(prepared_.size());
      PGresult* made = Await(PQsendPrepare(conn_, name.c_str(), sql, 0, nullptr));
      // Checked before the name is stored, so that a statement that failed to prepare is prepared
      // again next time. Check clears a bad result itself, and a good one is cleared here.
      Check(made, "preparing a statement");
      PQclear(made);
      it = prepared_.emplace(sql, name).first;
    }
    std::vector<const char*> values;
    // The pointers lead into the caller's parameters, which live until the call is over. A
    // parameter without a value becomes an SQL null.
    for (const Param& p : params) values.push_back(p ? p->c_str() : nullptr);
    PGresult* result = Await(PQsendQueryPrepared(conn_, it->second.c_str(), static_cast<int>(values.size()), values.data(),
                                                 nullptr, nullptr, 0));
    Check(result, "a statement");
    return PgResult(result);
  }

  // Runs plain SQL without parameters (transaction control, migrations).
  void Exec(const std::string& sql) {
    // The simple query protocol takes several statements in one text, which a prepared statement
    // does not. The migration steps and the change of the version row depend on that.
    PGresult* result = Await(PQsendQuery(conn_, sql.c_str()));
    Check(result, "a statement");
    PQclear(result);
  }

 private:
  // The result of the query just sent (the last one of several statements), waited for until the
  // deadline. Past it the connection is closed, so it is never used again, and the wait fails.
  PGresult* Await(int sent) {
    // Nothing was sent, so there is nothing to wait for; Check treats the null as a failure and
    // takes the reason from the connection.
    if (!sent) return nullptr;
    const auto deadline = std::chrono::steady_clock::now() + deadline_;
    PGresult* last = nullptr;
    for (;;) {
      while (PQisBusy(conn_)) {
        // What is left is worked out again on each turn, so answers that trickle in and
        // interrupted waits do not stretch the deadline. Once it is used up, poll is not called
        // and the zero takes the timeout branch.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd socket{PQsocket(conn_), POLLIN, 0};
        const int ready = left > 0 ? ::poll(&socket, 1, static_cast<int>(left)) : 0;
        if (ready == 0) {
          // An answer may still be on its way, and the next statement on this connection would
          // take it for its own. Closing the connection rules that out, and the null pointer makes
          // Broken true, so Release does not put it back in the pool.
          PQclear(last);
          PQfinish(conn_);
          conn_ = nullptr;
          throw StorageUnavailable("the database " + describe_ + " gave no answer within " +
                                   std::to_string(deadline_.count()) + " ms");
        }
        // An interrupted poll goes on to PQconsumeInput and then around again. When reading fails
        // the loop is left, and PQgetResult reports the failure as a result.
        if ((ready < 0 && errno != EINTR) || PQconsumeInput(conn_) == 0) break;
      }
      PGresult* next = PQgetResult(conn_);
      // libpq marks the end of a query with a null, and it has to be read before another query can
      // be sent. With several statements the earlier results are cleared and the last one is
      // returned.
      if (!next) return last;
      PQclear(last);
      last = next;
      if (PQresultStatus(last) == PGRES_FATAL_ERROR) {
        // The rest of the statements do not run; read what is left so the connection can be used again.
        while (PGresult* rest = PQgetResult(conn_)) PQclear(rest);
        return last;
      }
    }
  }

  // On success the result stays with the caller; on failure it is cleared here before the throw,
  // so callers need no cleanup of their own.
  void Check(PGresult* result, const char* what) {
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    // The code and the message are copied because both belong to the result that is cleared below.
    const std::string code = state ? state : "";
    std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(conn_);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    PQclear(result);
    const std::string text = std::string(what) + " failed in " + describe_ + ": " + message;
    // 40001 is a serialization failure and 40P01 a deadlock, which Transaction answers with
    // another attempt. Class XX holds PostgreSQL's internal errors, damaged data among them, and
    // is reported as corruption. The rest, a violated constraint included, counts as unavailable.
    if (code == "40001" || code == "40P01") throw RetryTransaction(text);
    if (code.rfind("XX", 0) == 0) throw StorageCorrupt(text);
    throw StorageUnavailable(text);
  }

  PGconn* conn_ = nullptr;
  std::string describe_;
  // The key is the address of the SQL text, not its characters. A text passed to Run must
  // therefore stay in place and unchanged as long as the connection lives: a literal, a constant
  // or a static string. The address of a temporary could be used again for other SQL, and the
  // wrong statement would run.
  std::map<const char*, std::string> prepared_;
  std::chrono::milliseconds deadline_ = PgStorage::kStatementDeadline;
};

// A pooled connection, back to the pool when the lease ends (or closed when it broke).
class PgStorage::Lease {
 public:
  Lease(PgStorage& owner, std::unique_ptr<Connection> c, bool probe) : owner_(owner), c_(std::move(c)), probe_(probe) {}
  // This also runs when an exception leaves the method, so the pool's count stays right on
  // failure. Release takes the pool's mutex, so a lease must not end while its thread holds that
  // mutex.
  ~Lease() { owner_.Release(std::move(c_), probe_); }
  Lease(const Lease&) = delete;
  Connection* operator->() const { return c_.get(); }
  Connection& operator*() const { return *c_; }

 private:
  PgStorage& owner_;
  std::unique_ptr<Connection> c_;
  // Set when this lease is the one try allowed during an outage; its end decides whether the
  // outage is over.
  bool probe_;
};

// Refuses to start with a bad connection string, an unreachable database or a schema it cannot
// migrate. The description is made from the member because the parameter has been moved from by
// then. The pool has room for at least one connection; with none, Acquire could not succeed.
PgStorage::PgStorage(std::string connection, int poolSize, std::string password)
    : connection_(std::move(connection)),
      password_(std::move(password)),
      describe_(Redacted(connection_)),
      poolSize_(std::max(poolSize, 1)) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(connection_.c_str(), &error);
  if (!options) {
    std::string why = error ? error : "it does not read";
    if (error) PQfreemem(error);
    while (!why.empty() && why.back() == '\n') why.pop_back();
    throw StorageCorrupt("the database connection string is wrong: " + why);
  }
  PQconninfoFree(options);
  // Migrating opens the first connection. A database that does not answer at this point is
  // reported as StorageCorrupt and not as StorageUnavailable, so a caller can tell a failed start
  // from an outage while running.
  try {
    Migrate();
  } catch (const StorageUnavailable& e) {
    throw StorageCorrupt(e.what());
  }
}

// Defined here because destroying the pooled connections needs the full Connection class, which
// this file defines.
PgStorage::~PgStorage() = default;

int PgStorage::SchemaVersion() { return static_cast<int>(Migrations().size()); }

// `version` is the one the step starts from: 0 gives the step that makes the first tables. A
// version without a step throws std::out_of_range.
const std::string& PgStorage::MigrationStep(int version) { return Migrations().at(static_cast<std::size_t>(version)); }

// Lends a connection: an idle one if it still works, a new one while the pool has room, or else
// the next to come free before the deadline. open_ counts the idle, the lent and those being
// opened, and may not pass poolSize_.
PgStorage::Lease PgStorage::Acquire(std::chrono::milliseconds poolDeadline) {
  const auto now = std::chrono::steady_clock::now();
  std::unique_lock lock(mutex_);
  bool probe = false;
  if (outage_) {
    // During an outage callers fail at once instead of each waiting for the connect timeout. After
    // retryAt_ one caller goes through as the probe, and until it is done the others are still
    // refused.
    if (probing_ || now < retryAt_) throw StorageUnavailable("the database " + describe_ + " is unavailable");
    probing_ = probe = true;
  }
  if (!available_.wait_until(lock, now + poolDeadline, [this] { return !idle_.empty() || open_ < poolSize_; })) {
    // The probe never reached the database, so its place is given up; otherwise probing_ would
    // stay set and no later caller could end the outage.
    if (probe) probing_ = false;
    throw StorageUnavailable("no connection to the database " + describe_ + " came free within " +
                             std::to_string(poolDeadline.count()) + " ms");
  }
  while (!idle_.empty()) {
    // The connection used last is taken first. An idle connection serves as a probe too, when the
    // lease is one.
    auto c = std::move(idle_.back());
    idle_.pop_back();
    if (c->StillOpen()) return Lease(*this, std::move(c), probe);
    --open_;  // dropped by the database: closed here, and the next one tried
  }
  // The place is taken before the mutex is released. Connecting may take seconds, and meanwhile
  // others can use the pool but cannot open more connections than it allows.
  ++open_;
  lock.unlock();
  try {
    return Lease(*this, std::make_unique<Connection>(connection_, password_, describe_), probe);
  } catch (...) {
    // Gives the place back, starts or lengthens the outage and wakes one waiter, which may now
    // open a connection in the freed place.
    std::lock_guard relock(mutex_);
    --open_;
    if (probe) probing_ = false;
    Failed();
    available_.notify_one();
    throw;
  }
}

// Called with the mutex held. Consecutive failures wait longer: after a healthy probe has set the
// delay back, the waits are kFirstRetry, then twice and four times that, up to kLongestRetry. The
// first failure sets the next delay afresh, while later ones double the current one.
void PgStorage::Failed() {
  retryAt_ = std::chrono::steady_clock::now() + retryDelay_;
  retryDelay_ = outage_ ? std::min(retryDelay_ * 2, kLongestRetry) : kFirstRetry * 2;
  outage_ = true;
}

void PgStorage::Release(std::unique_ptr<Connection> c, bool probe) {
  std::lock_guard lock(mutex_);
  const bool healthy = c && !c->Broken();
  if (healthy) {
    idle_.push_back(std::move(c));
  } else {
    // A broken connection gives up its place and is closed with the argument.
    --open_;
  }
  if (probe) probing_ = false;
  if (!healthy) {
    Failed();
  } else if (probe) {
    outage_ = false;
    retryDelay_ = kFirstRetry;
  }
  available_.notify_one();
}

// Runs `body` between BEGIN and COMMIT and returns its value once the commit has gone through.
// After a lost race the whole body runs again, at most three times in all, so it must not change
// anything outside the database that a second run would spoil. A lease lasts one attempt, so the
// next may use another connection.
template <typename Fn>
auto PgStorage::Transaction(Fn body) {
  for (int attempt = 1;; ++attempt) {
    Lease c = Acquire();
    try {
      c->Exec("BEGIN");
      if constexpr (std::is_void_v<decltype(body(*c))>) {
        body(*c);
        c->Exec("COMMIT");
        return;
      } else {
        auto result = body(*c);
        c->Exec("COMMIT");
        return result;
      }
    } catch (const RetryTransaction&) {
      // The connection goes back to the pool afterwards, and an open or failed transaction would
      // spoil its next use. One that Await has closed cannot be sent anything.
      if (!c->Broken()) c->Exec("ROLLBACK");
      if (attempt == 3) throw;
    } catch (...) {
      // A failure of the rollback is swallowed so that the caller gets the first error. Abort
      // comes this way too, which is how a refused redemption loses its rows.
      if (!c->Broken()) {
        try {
          c->Exec("ROLLBACK");
        } catch (...) {
        }
      }
      throw;
    }
  }
}

int PgStorage::StoredSchemaVersion() {
  Lease c = Acquire();
  PgResult r = c->Run("SELECT coalesce(max(version), 0) FROM schema_version");
  return static_cast<int>(r.Int(0, 0));
}

// Brings the schema up to date in one transaction, so a failed step leaves the database at the
// version it had. With stored version 2, the steps at index 2 and 3 run and the version row ends
// at 4; at version 4 the loop does nothing.
void PgStorage::Migrate() {
  Transaction([&](Connection& c) {
    // Another process may hold the migration lock, and a step may take long on a large database.
    c.SetDeadline(std::chrono::minutes(10));
    // Lifts the server's limit for this transaction alone, as SetDeadline above lifts the one on
    // this side. Both are needed, or the shorter would still cut a long step off.
    c.Exec("SET LOCAL statement_timeout = 0");
    // Held until the transaction ends. The version is read after it, so a process that had to wait
    // sees the steps the other one has committed and does not run them again.
    c.Exec("SELECT pg_advisory_xact_lock(" + std::to_string(kMigrationLock) + ")");
    c.Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    PgResult r = c.Run("SELECT coalesce(max(version), 0) FROM schema_version");
    const int stored = static_cast<int>(r.Int(0, 0));
    if (stored > SchemaVersion()) {
      throw StorageCorrupt("the database " + describe_ + " has schema version " + std::to_string(stored) +
                           ", newer than this program's " + std::to_string(SchemaVersion()) + "; use a newer anvil-server");
    }
    for (int v = stored; v < SchemaVersion(); ++v) {
      c.Exec(Migrations()[static_cast<std::size_t>(v)]);
      c.Exec("DELETE FROM schema_version; INSERT INTO schema_version VALUES (" + std::to_string(v + 1) + ")");
    }
    // The connection goes back to the pool and must not keep the ten minutes.
    c.SetDeadline(kStatementDeadline);
  });
}

// Returns true or throws. The deadline covers the wait for a connection and the round trip
// together: with 500 ms, of which 200 went on waiting, the statement has 300. In an outage it is
// refused like other callers, or becomes the probe whose success ends the outage.
bool PgStorage::Ping(std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  Lease c = Acquire(deadline);
  // What the wait for a connection left of the deadline, for one round trip.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
  // At least 1 ms, since Await treats a deadline of zero as already past. The usual deadline is
  // set again on both ways out because the connection is pooled.
  c->SetDeadline(std::max(left, std::chrono::milliseconds(1)));
  try {
    c->Exec("SELECT 1");
  } catch (...) {
    c->SetDeadline(kStatementDeadline);
    throw;
  }
  c->SetDeadline(kStatementDeadline);
  return true;
}

namespace {

// RETURNING gives a row just when the insert took place, so one row means a new request and none a
// repeat. Of two transactions with the same key, the second waits for the first: it finds the key
// if that one commits, and inserts its own if that one rolls back.
constexpr const char* kInsertSeen =
    "INSERT INTO seen_requests (request_key, expires_at, request_digest) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING "
    "RETURNING 1";
constexpr const char* kUpdateReply = "UPDATE seen_requests SET reply_status = $2, reply_body = $3 WHERE request_key = $1";

}  // namespace

bool PgStorage::RememberRequest(std::string_view key, std::int64_t expiresAt, std::string_view digest) {
  Lease c = Acquire();
  return c->Run(kInsertSeen, {Text(key), Text(expiresAt), Text(digest)}).Rows() == 1;
}

// Fills in the reply of a request already remembered. Without a row for the key nothing is changed
// and no error is raised.
void PgStorage::KeepReply(std::string_view key, const KeptReply& reply) {
  Lease c = Acquire();
  c->Run(kUpdateReply, {Text(key), Text(static_cast<std::int64_t>(reply.status)), reply.body});
}

// A request can be known without a reply: reply_status is null until an answer is kept, and the
// result then has no reply. The digest may be null too, in rows written before its column was
// added.
std::optional<SeenRequest> PgStorage::FindRequest(std::string_view key) {
  Lease c = Acquire();
  PgResult r = c->Run("SELECT coalesce(request_digest, ''), reply_status, coalesce(reply_body, '') FROM seen_requests "
                      "WHERE request_key = $1",
                      {Text(key)});
  if (r.Rows() == 0) return std::nullopt;
  SeenRequest seen{r.Get(0, 0), std::nullopt};
  if (!r.Null(0, 1)) seen.reply = KeptReply{static_cast<int>(r.Int(0, 1)), r.Get(0, 2)};
  return seen;
}

// A request that expires exactly at `now` is still kept.
void PgStorage::ForgetExpiredRequests(std::int64_t now) {
  Lease c = Acquire();
  c->Run("DELETE FROM seen_requests WHERE expires_at < $1", {Text(now)});
}

namespace {

// The readers below take columns by number, so each list and its reader have to change together,
// order included.
constexpr const char* kPlayerColumns = "uuid, nickname, version, platform, pseudonym, created_at, seen_at, blocked";

PlayerRow ReadPlayer(const PgResult& r, int i) {
  // The struct's order differs from the list's: the version is column 2 but goes in fifth, after
  // platform and pseudonym.
  return {r.Get(i, 0), r.Get(i, 1), r.Get(i, 3), r.Get(i, 4), static_cast<std::int32_t>(r.Int(i, 2)), r.Int(i, 5),
          r.Int(i, 6), r.Int(i, 7) != 0};
}

constexpr const char* kCouponColumns =
    "code, item_code, item_count, total_limit, used_count, starts_at, ends_at, expire_days, disabled, created_at";

CouponRow ReadCoupon(const PgResult& r, int i) {
  return {r.Get(i, 0), r.Get(i, 1), r.Int(i, 2), r.Int(i, 3), r.Int(i, 4),      r.Int(i, 5),
          r.Int(i, 6), r.Int(i, 7), r.Int(i, 8) != 0, r.Int(i, 9)};
}

constexpr const char* kPostboxColumns =
    "uid, uuid, item_code, item_count, message, source, created_at, expires_at, used_at, cleared_at";

PostboxRow ReadPostbox(const PgResult& r, int i) {
  // Both last times are null while the item is neither used nor cleared.
  return {r.Get(i, 0), r.Get(i, 1), r.Get(i, 2), r.Int(i, 3), r.Get(i, 4), r.Get(i, 5), r.Int(i, 6), r.Int(i, 7),
          r.OptionalInt(i, 8), r.OptionalInt(i, 9)};
}

// Expects pseudonym, nickname, country, score, player data, season and time, in the order the
// three ranking queries select them.
RankingRow ReadRanking(const PgResult& r, int i) {
  return {r.Get(i, 0), r.Get(i, 1), r.Get(i, 2), r.Double(i, 3), r.Get(i, 4), static_cast<std::int32_t>(r.Int(i, 5)),
          r.Int(i, 6)};
}

// Joins the parts of a statement. Callers keep the result in a static string, which is built once
// and gives Run the fixed address its map needs.
template <typename... Q>
std::string Sql(Q&&... parts) {
  std::string s;
  ((s += parts), ...);
  return s;
}

}  // namespace

// A known player gets the new nickname, version, platform and last visit, but keeps the stored
// pseudonym, creation time and block. The returned row is the stored one and may differ from the
// argument in those fields. A pseudonym that belongs to another player is not covered by the
// conflict clause and fails the statement.
PlayerRow PgStorage::UpsertPlayer(const PlayerRow& player) {
  Lease c = Acquire();
  static const std::string sql = std::string(
                                     "INSERT INTO players (uuid, nickname, version, platform, pseudonym, created_at, seen_at) "
                                     "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (uuid) DO UPDATE SET nickname = "
                                     "excluded.nickname, version = excluded.version, platform = excluded.platform, seen_at = "
                                     "excluded.seen_at RETURNING ") +
                                 kPlayerColumns;
  PgResult r = c->Run(sql.c_str(), {player.uuid, player.nickname, Text(std::int64_t{player.version}), player.platform,
                                    player.pseudonym, Text(player.createdAt), Text(player.seenAt)});
  return ReadPlayer(r, 0);
}

std::optional<PlayerRow> PgStorage::FindPlayer(std::string_view uuid) {
  Lease c = Acquire();
  static const std::string sql = std::string("SELECT ") + kPlayerColumns + " FROM players WHERE uuid = $1";
  PgResult r = c->Run(sql.c_str(), {Text(uuid)});
  if (r.Rows() == 0) return std::nullopt;
  return ReadPlayer(r, 0);
}

void PgStorage::StoreToken(std::string_view tokenHash, const TokenRow& token) {
  Lease c = Acquire();
  c->Run("INSERT INTO tokens (token_hash, uuid, device, issued_at, expires_at) VALUES ($1, $2, $3, $4, $5)",
         {Text(tokenHash), token.uuid, token.device, Text(token.issuedAt), Text(token.expiresAt)});
}

// Returns revoked and expired tokens as well, with their flag and time for the caller to judge.
// The block is read from the player at each call, so it also covers tokens issued earlier; a token
// whose player does not exist counts as blocked.
std::optional<TokenRow> PgStorage::FindToken(std::string_view tokenHash) {
  Lease c = Acquire();
  PgResult r = c->Run(
      "SELECT t.uuid, t.device, t.issued_at, t.expires_at, t.revoked, coalesce(p.blocked, 1) FROM tokens t "
      "LEFT JOIN players p ON p.uuid = t.uuid WHERE t.token_hash = $1",
      {Text(tokenHash)});
  if (r.Rows() == 0) return std::nullopt;
  return TokenRow{r.Get(0, 0), r.Get(0, 1), r.Int(0, 2), r.Int(0, 3), r.Int(0, 4) != 0, r.Int(0, 5) != 0};
}

// Writes a record's columns anew inside the caller's transaction, which must hold the record's row
// where there is one. The order matters: the old columns go into record_versions before they are
// deleted. With `versionsKept` at 0 no version is added and none is removed.
void PgStorage::ReplaceColumns(Connection& c, std::string_view skey, std::string_view owner, bool isPrivate,
                               const NameValues& columns, std::int64_t now, std::size_t versionsKept, bool existed) {
  if (existed && versionsKept > 0) {
    // json_agg gives null for a record without columns, and coalesce turns that into an empty
    // array, so the version can still be unpacked.
    c.Run("INSERT INTO record_versions (skey, columns, saved_at) SELECT $1, coalesce((SELECT json_agg(json_build_array(col, "
          "value) ORDER BY position)::text FROM record_columns WHERE skey = $1), '[]'), $2",
          {Text(skey), Text(now)});
    // OFFSET finds the newest version that is one too many. With ids 1 to 4 and three to keep, the
    // order 4, 3, 2, 1 gives id 1, and it goes. With three or fewer the inner query gives null and
    // nothing is deleted.
    c.Run("DELETE FROM record_versions WHERE skey = $1 AND id <= (SELECT id FROM record_versions WHERE skey = $1 "
          "ORDER BY id DESC LIMIT 1 OFFSET $2)",
          {Text(skey), Text(static_cast<std::int64_t>(versionsKept))});
  }
  // On a conflict the owner is left as it is, so this statement cannot hand a record to someone
  // else.
  c.Run("INSERT INTO records (skey, owner, private, updated_at) VALUES ($1, $2, $3, $4) ON CONFLICT (skey) DO UPDATE "
        "SET private = excluded.private, updated_at = excluded.updated_at",
        {Text(skey), Text(owner), Text(std::int64_t{isPrivate ? 1 : 0}), Text(now)});
  // The columns go in as one value and one statement, not a round trip each; they stay rows of their own so
  // that the processes of the previous version read them during a rollout.
  c.Run("DELETE FROM record_columns WHERE skey = $1", {Text(skey)});
  // ORDINALITY counts from 1 and the stored position from 0. Each pair is an array of name and
  // value, the same form in which versions are kept.
  c.Run("INSERT INTO record_columns (skey, col, value, position) SELECT $1, p.pair->>0, p.pair->>1, p.n - 1 "
        "FROM json_array_elements($2::json) WITH ORDINALITY AS p(pair, n)",
        {Text(skey), PackColumns(columns)});
}

SaveOutcome PgStorage::SaveRecord(std::string_view skey, std::string_view owner, bool isPrivate, const NameValues& columns,
                                  std::int64_t now, std::size_t versionsKept) {
  return Transaction([&](Connection& c) { return SaveRecordIn(c, skey, owner, isPrivate, columns, now, versionsKept); });
}

// The mark, the save and the reply commit together, so a crash cannot leave a save without its
// mark. A refused save still commits the mark but stores no reply; FindRequest then shows the
// request as seen and not yet answered.
SaveOutcome PgStorage::SaveRecordOnce(const RequestMark& request, const KeptReply& savedReply, std::string_view skey,
                                      std::string_view owner, bool isPrivate, const NameValues& columns, std::int64_t now,
                                      std::size_t versionsKept) {
  return Transaction([&](Connection& c) {
    if (c.Run(kInsertSeen, {Text(request.key), Text(request.expiresAt), Text(request.digest)}).Rows() != 1) {
      // Nothing has been changed at this point; the caller can look up the kept reply with
      // FindRequest.
      return SaveOutcome::Replayed;
    }
    const SaveOutcome outcome = SaveRecordIn(c, skey, owner, isPrivate, columns, now, versionsKept);
    if (outcome == SaveOutcome::Saved) {
      c.Run(kUpdateReply, {Text(request.key), Text(static_cast<std::int64_t>(savedReply.status)), savedReply.body});
    }
    return outcome;
  });
}

// Needs a transaction around it, since the row lock ends with it. Two first saves of one key meet
// at the insert: one makes the row and the other waits, then goes on as a save of an existing
// record.
SaveOutcome PgStorage::SaveRecordIn(Connection& c, std::string_view skey, std::string_view owner, bool isPrivate,
                                    const NameValues& columns, std::int64_t now, std::size_t versionsKept) {
  {
    // The first writer makes the record; every writer then holds its row until the end.
    const bool created = c.Run("INSERT INTO records (skey, owner, private, updated_at) VALUES ($1, $2, $3, $4) "
                               "ON CONFLICT (skey) DO NOTHING RETURNING 1",
                               {Text(skey), Text(owner), Text(std::int64_t{isPrivate ? 1 : 0}), Text(now)})
                             .Rows() == 1;
    // The owner is read from the stored row and not taken from the insert, which did nothing if
    // the record was there. A record without an owner is a shared one, which players may not
    // write.
    PgResult r = c.Run("SELECT owner FROM records WHERE skey = $1 FOR UPDATE", {Text(skey)});
    const std::string current = r.Get(0, 0);
    if (current.empty()) return SaveOutcome::ReadOnly;
    if (current != owner) return SaveOutcome::NotOwner;
    // A record made just now has no earlier columns, so no version is kept of it.
    ReplaceColumns(c, skey, owner, isPrivate, columns, now, versionsKept, !created);
    return SaveOutcome::Saved;
  }
}

std::optional<RecordRow> PgStorage::LoadRecord(std::string_view skey) {
  return Transaction([&](Connection& c) -> std::optional<RecordRow> {
    PgResult r = c.Run("SELECT owner, private, updated_at FROM records WHERE skey = $1", {Text(skey)});
    if (r.Rows() == 0) return std::nullopt;
    // The columns are read by a second query and added in the order they were saved in, which
    // `position` keeps.
    RecordRow row{std::string(skey), r.Get(0, 0), r.Int(0, 1) != 0, r.Int(0, 2), {}};
    PgResult cols = c.Run("SELECT col, value FROM record_columns WHERE skey = $1 ORDER BY position", {Text(skey)});
    for (int i = 0; i < cols.Rows(); ++i) row.columns.emplace_back(cols.Get(i, 0), cols.Get(i, 1));
    return row;
  });
}

// The counterpart of SaveRecord for records without an owner: the row is made with an empty one,
// which is what SaveRecordIn refuses to players. A player's record is not overwritten; the throw
// rolls the transaction back.
void PgStorage::SaveSharedRecord(std::string_view skey, const NameValues& columns, std::int64_t now,
                                 std::size_t versionsKept) {
  Transaction([&](Connection& c) {
    const bool created = c.Run("INSERT INTO records (skey, owner, private, updated_at) VALUES ($1, '', 0, $2) "
                               "ON CONFLICT (skey) DO NOTHING RETURNING 1",
                               {Text(skey), Text(now)})
                             .Rows() == 1;
    PgResult r = c.Run("SELECT owner FROM records WHERE skey = $1 FOR UPDATE", {Text(skey)});
    if (!r.Get(0, 0).empty()) throw StorageUnavailable("the record is a player's, not a shared one");
    ReplaceColumns(c, skey, "", false, columns, now, versionsKept, !created);
  });
}

std::vector<RecordVersion> PgStorage::RecordVersions(std::string_view skey) {
  Lease c = Acquire();
  PgResult r = c->Run("SELECT id, saved_at, columns FROM record_versions WHERE skey = $1 ORDER BY id DESC", {Text(skey)});
  std::vector<RecordVersion> out;
  for (int i = 0; i < r.Rows(); ++i) out.push_back({r.Int(i, 0), r.Int(i, 1), UnpackColumns(r.Get(i, 2))});
  return out;
}

// Makes an old version current again; false when the key has no version with that id. The present
// columns are first kept as a version of their own, so a restore can itself be undone while
// versions are kept.
bool PgStorage::RestoreRecordVersion(std::string_view skey, std::int64_t versionId, std::int64_t now,
                                     std::size_t versionsKept) {
  return Transaction([&](Connection& c) {
    PgResult v = c.Run("SELECT columns FROM record_versions WHERE skey = $1 AND id = $2", {Text(skey), Text(versionId)});
    if (v.Rows() == 0) return false;
    // Read out before ReplaceColumns, which may remove this very version when it trims the oldest.
    const NameValues columns = UnpackColumns(v.Get(0, 0));
    PgResult r = c.Run("SELECT owner, private FROM records WHERE skey = $1 FOR UPDATE", {Text(skey)});
    const bool existed = r.Rows() == 1;
    // Owner and privacy stay as the record has them now, since a version holds columns alone. If
    // the record is gone, it is made again as a shared, public one.
    ReplaceColumns(c, skey, existed ? r.Get(0, 0) : std::string(), existed && r.Int(0, 1) != 0, columns, now, versionsKept,
                   existed);
    return true;
  });
}

// Starts with no uses and enabled, whatever the argument says in those two fields. False means the
// code is taken, and the existing coupon is left as it is.
bool PgStorage::AddCoupon(const CouponRow& coupon) {
  Lease c = Acquire();
  return c->Run("INSERT INTO coupons (code, item_code, item_count, total_limit, used_count, starts_at, ends_at, expire_days, "
                "disabled, created_at) VALUES ($1, $2, $3, $4, 0, $5, $6, $7, 0, $8) ON CONFLICT DO NOTHING RETURNING 1",
                {coupon.code, coupon.itemCode, Text(coupon.itemCount), Text(coupon.totalLimit), Text(coupon.startsAt),
                 Text(coupon.endsAt), Text(coupon.expireDays), Text(coupon.createdAt)})
             .Rows() == 1;
}

std::vector<CouponRow> PgStorage::ListCoupons() {
  Lease c = Acquire();
  static const std::string sql = Sql("SELECT ", kCouponColumns, " FROM coupons ORDER BY created_at, code");
  PgResult r = c->Run(sql.c_str());
  std::vector<CouponRow> out;
  for (int i = 0; i < r.Rows(); ++i) out.push_back(ReadCoupon(r, i));
  return out;
}

std::optional<CouponRow> PgStorage::FindCoupon(std::string_view code) {
  Lease c = Acquire();
  static const std::string sql = Sql("SELECT ", kCouponColumns, " FROM coupons WHERE code = $1");
  PgResult r = c->Run(sql.c_str(), {Text(code)});
  if (r.Rows() == 0) return std::nullopt;
  return ReadCoupon(r, 0);
}

// True for a coupon that was disabled already, since the update matches the row either way; false
// means there is no such code.
bool PgStorage::DisableCoupon(std::string_view code) {
  Lease c = Acquire();
  return c->Run("UPDATE coupons SET disabled = 1 WHERE code = $1 RETURNING 1", {Text(code)}).Rows() == 1;
}

namespace {

// Why a coupon cannot be redeemed at `now` whatever its count: Redeemed when nothing stands in the way.
RedeemStatus Refusal(const CouponRow& coupon, std::int64_t now) {
  // The order decides which reason is given when several hold. The period includes its start and
  // excludes its end: with 100 to 200, second 100 is open and second 200 is expired. An end of 0
  // means no end.
  if (coupon.disabled) return RedeemStatus::Disabled;
  if (now < coupon.startsAt) return RedeemStatus::NotStarted;
  if (coupon.endsAt != 0 && now >= coupon.endsAt) return RedeemStatus::Expired;
  return RedeemStatus::Redeemed;
}

}  // namespace

// Redeems inside the caller's transaction and throws Abort for a refusal. The steps are: read and
// check the coupon, add the redemption, add the postbox item, let the caller act through
// `beforeCount`, then count the use.
Redemption PgStorage::RedeemIn(Connection& c, std::string_view code, std::string_view uuid, std::string_view postboxUid,
                               std::int64_t now, const std::function<void(const Redemption&)>& beforeCount) {
  // The coupon is read without a lock; its row is locked only by the count at the end, so the
  // redemptions of a shared coupon wait for each other only from that statement to their commit.
  static const std::string sql = Sql("SELECT ", kCouponColumns, " FROM coupons WHERE code = $1");
  PgResult r = c.Run(sql.c_str(), {Text(code)});
  if (r.Rows() == 0) throw Abort{RedeemStatus::Unknown};
  const CouponRow coupon = ReadCoupon(r, 0);
  if (const RedeemStatus refused = Refusal(coupon, now); refused != RedeemStatus::Redeemed) throw Abort{refused};
  // The primary key on code and player lets a player redeem a code once. A second request for the
  // same pair waits here for the first and then gets no row.
  if (c.Run("INSERT INTO coupon_redemptions (code, uuid, item_code, item_count, postbox_uid, redeemed_at) "
            "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT DO NOTHING RETURNING 1",
            {Text(code), Text(uuid), coupon.itemCode, Text(coupon.itemCount), Text(postboxUid), Text(now)})
          .Rows() != 1) {
    throw Abort{RedeemStatus::AlreadyUsed};
  }
  c.Run("INSERT INTO postbox_items (uid, uuid, item_code, item_count, message, source, created_at, expires_at) "
        "VALUES ($1, $2, $3, $4, '', $5, $6, $7)",
        {Text(postboxUid), Text(uuid), coupon.itemCode, Text(coupon.itemCount), "coupon:" + coupon.code, Text(now),
         Text(now + coupon.expireDays * 86400)});
  Redemption done;
  done.status = RedeemStatus::Redeemed;
  done.itemCode = coupon.itemCode;
  done.itemCount = coupon.itemCount;
  done.postboxUid = std::string(postboxUid);
  if (beforeCount) beforeCount(done);
  // The count comes last and checks again what an operator may have changed since the read, on the row as
  // it is now. A count refused takes no lock, and the redemption's rows go again without a subtransaction,
  // whose end would wake every redemption waiting for the coupon's row.
  if (c.Run("UPDATE coupons SET used_count = used_count + 1 WHERE code = $1 AND disabled = 0 AND starts_at <= $2 "
            "AND (ends_at = 0 OR $2 < ends_at) AND (total_limit = 0 OR used_count < total_limit) RETURNING 1",
            {Text(code), Text(now)})
          .Rows() != 1) {
    // Taken away by hand because RedeemCouponOnce catches the Abort and commits; there the player
    // would otherwise keep the item of a refused redemption.
    c.Run("DELETE FROM postbox_items WHERE uid = $1", {Text(postboxUid)});
    c.Run("DELETE FROM coupon_redemptions WHERE code = $1 AND uuid = $2", {Text(code), Text(uuid)});
    PgResult current = c.Run(sql.c_str(), {Text(code)});
    const RedeemStatus refused = current.Rows() == 0 ? RedeemStatus::Unknown : Refusal(ReadCoupon(current, 0), now);
    // The update does not say which condition failed, so the coupon is read again. If nothing else
    // stands in the way, the limit did: with a limit of 10 and 10 uses the update matches no row
    // and the answer is LimitReached.
    throw Abort{refused == RedeemStatus::Redeemed ? RedeemStatus::LimitReached : refused};
  }
  return done;
}

// No request is remembered, so a refusal leaves nothing to keep: Abort passes through Transaction,
// which rolls back, and becomes a plain status here.
Redemption PgStorage::RedeemCoupon(std::string_view code, std::string_view uuid, std::string_view postboxUid,
                                   std::int64_t now) {
  try {
    return Transaction([&](Connection& c) { return RedeemIn(c, code, uuid, postboxUid, now, {}); });
  } catch (const Abort& abort) {
    Redemption refused;
    refused.status = abort.status;
    return refused;
  }
}

// A repeat gives nullopt and changes nothing. A refusal is a result like another: its reply is
// kept with the mark, so a resend gets the same refusal even if the coupon has changed since.
// `replyFor` may run more than once, for a success that the count then refuses and when the
// transaction is tried again, so it should do no more than build a reply.
std::optional<Redemption> PgStorage::RedeemCouponOnce(const RequestMark& request, std::string_view code,
                                                      std::string_view uuid, std::string_view postboxUid, std::int64_t now,
                                                      const std::function<KeptReply(const Redemption&)>& replyFor) {
  return Transaction([&](Connection& c) -> std::optional<Redemption> {
    if (c.Run(kInsertSeen, {Text(request.key), Text(request.expiresAt), Text(request.digest)}).Rows() != 1) {
      return std::nullopt;
    }
    // The reply of a redemption is kept before its count, so that the coupon's row is held only by the
    // count and the commit; a refusal replaces it.
    const auto keep = [&](const Redemption& r) {
      const KeptReply reply = replyFor(r);
      c.Run(kUpdateReply, {Text(request.key), Text(static_cast<std::int64_t>(reply.status)), reply.body});
    };
    Redemption outcome;
    try {
      // When the count refuses, `keep` has already stored the reply of a success; the call in the
      // handler below writes over it before the commit.
      outcome = RedeemIn(c, code, uuid, postboxUid, now, keep);
    } catch (const Abort& abort) {
      outcome = Redemption{};
      outcome.status = abort.status;
      keep(outcome);
    }
    return outcome;
  });
}

// Requests name an item and an amount, not a code, so the oldest unacknowledged match is taken. A
// player who got the same item in the same amount from two coupons needs two calls, one for each.
// False when none is left.
bool PgStorage::AcknowledgeRedemption(std::string_view uuid, std::string_view itemCode, std::int64_t itemCount) {
  Lease c = Acquire();
  return c->Run("UPDATE coupon_redemptions SET acknowledged = 1 WHERE (code, uuid) = (SELECT code, uuid FROM "
                "coupon_redemptions WHERE uuid = $1 AND item_code = $2 AND item_count = $3 AND acknowledged = 0 ORDER BY "
                "redeemed_at LIMIT 1 FOR UPDATE) AND acknowledged = 0 RETURNING 1",
                {Text(uuid), Text(itemCode), Text(itemCount)})
             .Rows() == 1;
}

void PgStorage::AddPostboxItem(const PostboxRow& item) {
  Lease c = Acquire();
  c->Run("INSERT INTO postbox_items (uid, uuid, item_code, item_count, message, source, created_at, expires_at) "
         "VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
         {item.uid, item.uuid, item.itemCode, Text(item.itemCount), item.message, item.source, Text(item.createdAt),
          Text(item.expiresAt)});
}

// An item is open while it is neither used nor cleared and its end lies after `now`. Items of the
// same second keep the order they were added in, through the insertion counter. CountOpenPostbox
// tests the same conditions, and the two must stay alike.
std::vector<PostboxRow> PgStorage::OpenPostbox(std::string_view uuid, std::int64_t now) {
  Lease c = Acquire();
  static const std::string sql = Sql("SELECT ", kPostboxColumns,
                                     " FROM postbox_items WHERE uuid = $1 AND used_at IS NULL AND cleared_at IS NULL AND "
                                     "expires_at > $2 ORDER BY created_at, seq");
  PgResult r = c->Run(sql.c_str(), {Text(uuid), Text(now)});
  std::vector<PostboxRow> out;
  for (int i = 0; i < r.Rows(); ++i) out.push_back(ReadPostbox(r, i));
  return out;
}

std::vector<PostboxRow> PgStorage::AllPostbox(std::string_view uuid) {
  Lease c = Acquire();
  static const std::string sql =
      Sql("SELECT ", kPostboxColumns, " FROM postbox_items WHERE uuid = $1 ORDER BY created_at, seq");
  PgResult r = c->Run(sql.c_str(), {Text(uuid)});
  std::vector<PostboxRow> out;
  for (int i = 0; i < r.Rows(); ++i) out.push_back(ReadPostbox(r, i));
  return out;
}

// The test and the change are one statement, so of two requests for the same item one gets it and
// the other finds used_at set. The result does not tell an unknown item from one that is used,
// cleared, expired or another player's.
std::optional<PostboxRow> PgStorage::UsePostboxItemIn(Connection& c, std::string_view uuid, std::string_view uid,
                                                      std::int64_t now) {
  static const std::string sql = Sql("UPDATE postbox_items SET used_at = $3 WHERE uid = $1 AND uuid = $2 AND used_at IS "
                                     "NULL AND cleared_at IS NULL AND expires_at > $3 RETURNING ",
                                     kPostboxColumns);
  PgResult r = c.Run(sql.c_str(), {Text(uid), Text(uuid), Text(now)});
  if (r.Rows() == 0) return std::nullopt;
  return ReadPostbox(r, 0);
}

std::optional<PostboxRow> PgStorage::UsePostboxItem(std::string_view uuid, std::string_view uid, std::int64_t now) {
  Lease c = Acquire();
  return UsePostboxItemIn(*c, uuid, uid, now);
}

// Expired items are cleared and counted too, so the number can be higher than what
// CountOpenPostbox gives. RETURNING is there for the count of rows.
std::int64_t PgStorage::ClearPostboxIn(Connection& c, std::string_view uuid, std::int64_t now) {
  return c.Run("UPDATE postbox_items SET cleared_at = $2 WHERE uuid = $1 AND used_at IS NULL AND cleared_at IS NULL "
               "RETURNING 1",
               {Text(uuid), Text(now)})
      .Rows();
}

std::int64_t PgStorage::ClearPostbox(std::string_view uuid, std::int64_t now) {
  Lease c = Acquire();
  return ClearPostboxIn(*c, uuid, now);
}

// The reply is built from the item inside the transaction and kept whether or not there was one to
// use. A resend therefore gets the first answer back and not a failure because the item is already
// used. nullopt means a repeat.
std::optional<KeptReply> PgStorage::UsePostboxItemOnce(
    const RequestMark& request, std::string_view uuid, std::string_view uid, std::int64_t now,
    const std::function<KeptReply(const std::optional<PostboxRow>&)>& replyFor) {
  return Transaction([&](Connection& c) -> std::optional<KeptReply> {
    if (c.Run(kInsertSeen, {Text(request.key), Text(request.expiresAt), Text(request.digest)}).Rows() != 1) {
      return std::nullopt;
    }
    const KeptReply reply = replyFor(UsePostboxItemIn(c, uuid, uid, now));
    c.Run(kUpdateReply, {Text(request.key), Text(static_cast<std::int64_t>(reply.status)), reply.body});
    return reply;
  });
}

// The reply is fixed beforehand and does not depend on how many items were cleared. False means a
// repeat, which clears nothing, so items that came in after the first request are spared.
bool PgStorage::ClearPostboxOnce(const RequestMark& request, const KeptReply& reply, std::string_view uuid,
                                 std::int64_t now) {
  return Transaction([&](Connection& c) {
    if (c.Run(kInsertSeen, {Text(request.key), Text(request.expiresAt), Text(request.digest)}).Rows() != 1) return false;
    ClearPostboxIn(c, uuid, now);
    c.Run(kUpdateReply, {Text(request.key), Text(static_cast<std::int64_t>(reply.status)), reply.body});
    return true;
  });
}

// Undoes clears made at or after `since`; items that were not cleared have a null there and do not
// match. An item that has expired meanwhile comes back but does not count as open.
std::int64_t PgStorage::RestoreClearedPostbox(std::string_view uuid, std::int64_t since) {
  Lease c = Acquire();
  return c->Run("UPDATE postbox_items SET cleared_at = NULL WHERE uuid = $1 AND cleared_at >= $2 RETURNING 1",
                {Text(uuid), Text(since)})
      .Rows();
}

std::int64_t PgStorage::CountOpenPostbox(std::string_view uuid, std::int64_t now) {
  Lease c = Acquire();
  return c->Run("SELECT count(*) FROM postbox_items WHERE uuid = $1 AND used_at IS NULL AND cleared_at IS NULL AND "
                "expires_at > $2",
                {Text(uuid), Text(now)})
      .Int(0, 0);
}

std::vector<std::string> PgStorage::AllPlayerIds() {
  Lease c = Acquire();
  PgResult r = c->Run("SELECT uuid FROM players ORDER BY created_at, uuid");
  std::vector<std::string> out;
  for (int i = 0; i < r.Rows(); ++i) out.push_back(r.Get(i, 0));
  return out;
}

std::int64_t PgStorage::AddThread(const ThreadRow& thread) {
  Lease c = Acquire();
  return c->Run("INSERT INTO news_threads (language, section, title, url, created_at) VALUES ($1, $2, $3, $4, $5) "
                "RETURNING id",
                {thread.language, thread.section, thread.title, thread.url, Text(thread.createdAt)})
      .Int(0, 0);
}

// Newest first, with the higher id ahead among threads of the same second, so a limited list is
// the same each time.
std::vector<ThreadRow> PgStorage::ListThreads(std::string_view language, std::string_view section, std::int64_t limit) {
  Lease c = Acquire();
  PgResult r = c->Run("SELECT id, language, section, title, url, created_at FROM news_threads WHERE language = $1 AND "
                      "section = $2 ORDER BY created_at DESC, id DESC LIMIT $3",
                      {Text(language), Text(section), Text(limit)});
  std::vector<ThreadRow> out;
  for (int i = 0; i < r.Rows(); ++i) out.push_back({r.Int(i, 0), r.Get(i, 1), r.Get(i, 2), r.Get(i, 3), r.Get(i, 4), r.Int(i, 5)});
  return out;
}

std::vector<ThreadRow> PgStorage::AllThreads() {
  Lease c = Acquire();
  PgResult r = c->Run("SELECT id, language, section, title, url, created_at FROM news_threads ORDER BY id");
  std::vector<ThreadRow> out;
  for (int i = 0; i < r.Rows(); ++i) out.push_back({r.Int(i, 0), r.Get(i, 1), r.Get(i, 2), r.Get(i, 3), r.Get(i, 4), r.Int(i, 5)});
  return out;
}

bool PgStorage::RemoveThread(std::int64_t id) {
  Lease c = Acquire();
  return c->Run("DELETE FROM news_threads WHERE id = $1 RETURNING 1", {Text(id)}).Rows() == 1;
}

// False when the uid is taken; the ranking then keeps its old title.
bool PgStorage::AddRanking(std::string_view uid, std::string_view title, std::int64_t now) {
  Lease c = Acquire();
  return c->Run("INSERT INTO rankings (uid, title, created_at) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING RETURNING 1",
                {Text(uid), Text(title), Text(now)})
             .Rows() == 1;
}

bool PgStorage::RankingExists(std::string_view uid) {
  Lease c = Acquire();
  return c->Run("SELECT 1 FROM rankings WHERE uid = $1", {Text(uid)}).Rows() == 1;
}

std::vector<std::pair<std::string, std::string>> PgStorage::ListRankings() {
  Lease c = Acquire();
  PgResult r = c->Run("SELECT uid, title FROM rankings ORDER BY created_at, uid");
  std::vector<std::pair<std::string, std::string>> out;
  for (int i = 0; i < r.Rows(); ++i) out.emplace_back(r.Get(i, 0), r.Get(i, 1));
  return out;
}

// False for two reasons that are not told apart: the ranking does not exist, or it already has a
// season of that number, whose times then stay unchanged.
bool PgStorage::AddSeason(std::string_view uid, std::int32_t season, std::int64_t startsAt, std::int64_t endsAt) {
  Lease c = Acquire();
  return c->Run("INSERT INTO ranking_seasons (ranking_uid, season, starts_at, ends_at) SELECT $1, $2, $3, $4 WHERE EXISTS "
                "(SELECT 1 FROM rankings WHERE uid = $1) ON CONFLICT DO NOTHING RETURNING 1",
                {Text(uid), Text(std::int64_t{season}), Text(startsAt), Text(endsAt)})
             .Rows() == 1;
}

// A season runs from its start up to, but not including, its end, so of two that meet at second
// 200 the later one has it. If seasons overlap, the highest number wins; RecordScoreOnce picks the
// season by the same rule.
std::optional<std::pair<std::int32_t, std::int64_t>> PgStorage::CurrentSeason(std::string_view uid, std::int64_t now) {
  Lease c = Acquire();
  PgResult r = c->Run("SELECT season, ends_at FROM ranking_seasons WHERE ranking_uid = $1 AND starts_at <= $2 AND $2 < "
                      "ends_at ORDER BY season DESC LIMIT 1",
                      {Text(uid), Text(now)});
  if (r.Rows() == 0) return std::nullopt;
  return std::pair<std::int32_t, std::int64_t>{static_cast<std::int32_t>(r.Int(0, 0)), r.Int(0, 1)};
}

// The new score replaces the old one even when it is lower, and the time moves with it, which
// places the player behind others who reached the same score earlier.
void PgStorage::RecordScore(std::string_view uid, std::int32_t season, std::string_view uuid, std::string_view country,
                            double score, std::string_view playerData, std::int64_t now) {
  Lease c = Acquire();
  c->Run("INSERT INTO ranking_records (ranking_uid, season, uuid, country, score, player_data, updated_at) VALUES ($1, $2, "
         "$3, $4, $5, $6, $7) ON CONFLICT (ranking_uid, season, uuid) DO UPDATE SET country = excluded.country, score = "
         "excluded.score, player_data = excluded.player_data, updated_at = excluded.updated_at",
         {Text(uid), Text(std::int64_t{season}), Text(uuid), Text(country), Text(score), Text(playerData), Text(now)});
}

bool PgStorage::RecordScoreOnce(const RequestMark& request, const KeptReply& reply, std::string_view uid,
                                std::string_view uuid, std::string_view country, double score, std::string_view playerData,
                                std::int64_t now) {
  return Transaction([&](Connection& c) {
    if (c.Run(kInsertSeen, {Text(request.key), Text(request.expiresAt), Text(request.digest)}).Rows() != 1) return false;
    // The total ranking and the season running now, if any, in one statement.
    c.Run("INSERT INTO ranking_records (ranking_uid, season, uuid, country, score, player_data, updated_at) "
          "SELECT $1, seasons.season, $2, $3, $4, $5, $6 FROM (SELECT 0 AS season UNION SELECT running.season FROM "
          "(SELECT season FROM ranking_seasons WHERE ranking_uid = $1 AND starts_at <= $6 AND $6 < ends_at "
          "ORDER BY season DESC LIMIT 1) AS running) AS seasons "
          "ON CONFLICT (ranking_uid, season, uuid) DO UPDATE SET country = excluded.country, score = excluded.score, "
          "player_data = excluded.player_data, updated_at = excluded.updated_at",
          {Text(uid), Text(uuid), Text(country), Text(score), Text(playerData), Text(now)});
    c.Run(kUpdateReply, {Text(request.key), Text(static_cast<std::int64_t>(reply.status)), reply.body});
    return true;
  });
}

// The first place of each ended season, latest season first. The inner query orders ties as
// RankingOrder and RankOf do: higher score, then earlier time, then uuid. Season 0 is left out,
// and a season counts as ended from the very second at which CurrentSeason stops giving it.
std::vector<RankingRow> PgStorage::PastSeasonsTop(std::string_view uid, std::int64_t now, std::int64_t limit) {
  Lease c = Acquire();
  PgResult r = c->Run("SELECT p.pseudonym, p.nickname, r.country, r.score, r.player_data, r.season, r.updated_at "
                      "FROM ranking_seasons s JOIN ranking_records r ON r.ranking_uid = s.ranking_uid AND r.season = s.season "
      "JOIN players p ON p.uuid = r.uuid WHERE s.ranking_uid = $1 AND s.season > 0 AND s.ends_at <= $2 AND r.uuid = "
      "(SELECT b.uuid FROM ranking_records b WHERE b.ranking_uid = s.ranking_uid AND b.season = s.season "
      "ORDER BY b.score DESC, b.updated_at, b.uuid LIMIT 1) ORDER BY s.season DESC LIMIT $3",
                      {Text(uid), Text(now), Text(limit)});
  std::vector<RankingRow> out;
  for (int i = 0; i < r.Rows(); ++i) out.push_back(ReadRanking(r, i));
  return out;
}

// Equal scores are ordered by who reached them first, then by uuid, so the order is fully
// determined. RankOf counts by the same rule, and a change here must be made there too. An empty
// country lists all of them.
std::vector<RankingRow> PgStorage::RankingOrder(std::string_view uid, std::int32_t season, std::string_view country,
                                                std::int64_t limit) {
  Lease c = Acquire();
  PgResult r = c->Run("SELECT p.pseudonym, p.nickname, r.country, r.score, r.player_data, r.season, r.updated_at FROM "
                      "ranking_records r JOIN players p ON p.uuid = r.uuid WHERE r.ranking_uid = $1 AND r.season = $2 AND "
                      "($3 = '' OR r.country = $3) ORDER BY r.score DESC, r.updated_at, r.uuid LIMIT $4",
                      {Text(uid), Text(std::int64_t{season}), Text(country), Text(limit)});
  std::vector<RankingRow> out;
  for (int i = 0; i < r.Rows(); ++i) out.push_back(ReadRanking(r, i));
  return out;
}

// The total counts the records that pass the country filter. A player without a record, or with
// one from another country, gets that total but no row or rank.
OwnRank PgStorage::RankOf(std::string_view uid, std::int32_t season, std::string_view country, std::string_view uuid) {
  return Transaction([&](Connection& c) {
    OwnRank own;
    own.total = c.Run("SELECT count(*) FROM ranking_records WHERE ranking_uid = $1 AND season = $2 AND ($3 = '' OR "
                      "country = $3)",
                      {Text(uid), Text(std::int64_t{season}), Text(country)})
                    .Int(0, 0);
    PgResult mine = c.Run("SELECT p.pseudonym, p.nickname, r.country, r.score, r.player_data, r.season, r.updated_at FROM "
                          "ranking_records r JOIN players p ON p.uuid = r.uuid WHERE r.ranking_uid = $1 AND r.season = $2 AND "
                          "r.uuid = $3",
                          {Text(uid), Text(std::int64_t{season}), Text(uuid)});
    if (mine.Rows() == 1) {
      const RankingRow row = ReadRanking(mine, 0);
      if (country.empty() || row.country == country) {
        own.row = row;
        // The rank is one more than the number of records ahead. With scores 90, 80 and 80, where
        // this player's 80 is the later one, two are ahead and the rank is 3.
        own.rank = 1 + c.Run("SELECT count(*) FROM ranking_records WHERE ranking_uid = $1 AND season = $2 AND ($3 = '' OR "
                             "country = $3) AND (score > $4 OR (score = $4 AND (updated_at < $5 OR (updated_at = $5 AND "
                             "uuid < $6))))",
                             {Text(uid), Text(std::int64_t{season}), Text(country), Text(row.score), Text(row.updatedAt),
                              Text(uuid)})
                           .Int(0, 0);
      }
    }
    return own;
  });
}

std::vector<PlayerRow> PgStorage::ListPlayers(std::int64_t limit) {
  Lease c = Acquire();
  static const std::string sql = Sql("SELECT ", kPlayerColumns, " FROM players ORDER BY seen_at DESC, uuid LIMIT $1");
  PgResult r = c->Run(sql.c_str(), {Text(limit)});
  std::vector<PlayerRow> out;
  for (int i = 0; i < r.Rows(); ++i) out.push_back(ReadPlayer(r, i));
  return out;
}

// False when there is no such player; setting the value the player already has gives true. Tokens
// are not touched, since FindToken reads the block from the player.
bool PgStorage::SetBlocked(std::string_view uuid, bool blocked) {
  Lease c = Acquire();
  return c->Run("UPDATE players SET blocked = $1 WHERE uuid = $2 RETURNING 1", {Text(std::int64_t{blocked ? 1 : 0}), Text(uuid)})
             .Rows() == 1;
}

// Counts the tokens revoked by this call; those revoked earlier do not match, so a second call
// gives 0.
std::int64_t PgStorage::RevokeTokens(std::string_view uuid) {
  Lease c = Acquire();
  return c->Run("UPDATE tokens SET revoked = 1 WHERE uuid = $1 AND revoked = 0 RETURNING 1", {Text(uuid)}).Rows();
}

// A player has one row for each product, and a new end replaces the old one even if it is earlier;
// periods are not added together.
void PgStorage::AddSubscription(std::string_view uuid, std::string_view product, std::int64_t endsAt) {
  Lease c = Acquire();
  c->Run("INSERT INTO subscriptions (uuid, product, ends_at) VALUES ($1, $2, $3) ON CONFLICT (uuid, product) DO UPDATE SET "
         "ends_at = excluded.ends_at",
         {Text(uuid), Text(product), Text(endsAt)});
}

std::vector<std::pair<std::string, std::int64_t>> PgStorage::Subscriptions(std::string_view uuid, std::int64_t now) {
  Lease c = Acquire();
  PgResult r = c->Run("SELECT product, ends_at FROM subscriptions WHERE uuid = $1 AND ends_at > $2 ORDER BY product",
                      {Text(uuid), Text(now)});
  std::vector<std::pair<std::string, std::int64_t>> out;
  for (int i = 0; i < r.Rows(); ++i) out.emplace_back(r.Get(i, 0), r.Int(i, 1));
  return out;
}

// strpos looks for the text as it stands, so percent signs and underscores are ordinary
// characters, which they would not be in LIKE. A uuid must match whole and its player comes first,
// because true sorts above false in descending order.
std::vector<PlayerRow> PgStorage::SearchPlayers(std::string_view text, std::int64_t limit) {
  Lease c = Acquire();
  static const std::string sql = Sql("SELECT ", kPlayerColumns,
                                     " FROM players WHERE uuid = $1 OR strpos(lower(nickname), lower($1)) > 0 "
                                     "ORDER BY uuid = $1 DESC, seen_at DESC, uuid LIMIT $2");
  PgResult r = c->Run(sql.c_str(), {Text(text), Text(limit)});
  std::vector<PlayerRow> out;
  for (int i = 0; i < r.Rows(); ++i) out.push_back(ReadPlayer(r, i));
  return out;
}

// An empty code or uuid leaves that filter out, so one statement serves a coupon's history, a
// player's and the full list.
std::vector<RedemptionRow> PgStorage::Redemptions(std::string_view code, std::string_view uuid, std::int64_t limit) {
  Lease c = Acquire();
  PgResult r = c->Run("SELECT code, uuid, item_code, item_count, redeemed_at FROM coupon_redemptions WHERE ($1 = '' OR "
                      "code = $1) AND ($2 = '' OR uuid = $2) ORDER BY redeemed_at DESC, code, uuid LIMIT $3",
                      {Text(code), Text(uuid), Text(limit)});
  std::vector<RedemptionRow> out;
  for (int i = 0; i < r.Rows(); ++i) out.push_back({r.Get(i, 0), r.Get(i, 1), r.Get(i, 2), r.Int(i, 3), r.Int(i, 4)});
  return out;
}

// Changes the limit, end and disabled flag just when they still have the values the operator saw,
// so of two operators editing at once the second gets false and overwrites nothing. used_count is
// not compared, so redemptions in the meantime do not stand in the way. False also means that the
// code does not exist.
bool PgStorage::UpdateCoupon(const CouponRow& seen, const CouponRow& changed) {
  Lease c = Acquire();
  return c->Run("UPDATE coupons SET total_limit = $1, ends_at = $2, disabled = $3 WHERE code = $4 AND total_limit = $5 "
                "AND ends_at = $6 AND disabled = $7 RETURNING 1",
                {Text(changed.totalLimit), Text(changed.endsAt), Text(std::int64_t{changed.disabled ? 1 : 0}),
                 Text(seen.code), Text(seen.totalLimit), Text(seen.endsAt), Text(std::int64_t{seen.disabled ? 1 : 0})})
             .Rows() == 1;
}

std::vector<SeasonRow> PgStorage::ListSeasons(std::string_view uid) {
  Lease c = Acquire();
  PgResult r = c->Run("SELECT season, starts_at, ends_at FROM ranking_seasons WHERE ranking_uid = $1 ORDER BY season DESC",
                      {Text(uid)});
  std::vector<SeasonRow> out;
  for (int i = 0; i < r.Rows(); ++i) out.push_back({static_cast<std::int32_t>(r.Int(i, 0)), r.Int(i, 1), r.Int(i, 2)});
  return out;
}

// With a start at 500 and now at 300, the end becomes 500, and no second satisfies 500 <= t < 500.
// A running season ends at `now`. One that has already ended does not match and gives false, so
// its end stays as it was.
bool PgStorage::EndSeason(std::string_view uid, std::int32_t season, std::int64_t now) {
  Lease c = Acquire();
  // A season that has not started yet ends as it starts, so it never runs.
  return c->Run("UPDATE ranking_seasons SET ends_at = greatest(starts_at, $3) WHERE ranking_uid = $1 AND season = $2 AND "
                "ends_at > $3 RETURNING 1",
                {Text(uid), Text(std::int64_t{season}), Text(now)})
             .Rows() == 1;
}

// Takes the public pseudonym and finds the uuid from it; an unknown pseudonym gives null, which
// matches no record. Just the named season is changed, so a score also kept in the total ranking
// needs a second call with season 0.
bool PgStorage::RemoveRankingRecord(std::string_view uid, std::int32_t season, std::string_view pseudonym) {
  Lease c = Acquire();
  return c->Run("DELETE FROM ranking_records WHERE ranking_uid = $1 AND season = $2 AND uuid = (SELECT uuid FROM players "
                "WHERE pseudonym = $3) RETURNING 1",
                {Text(uid), Text(std::int64_t{season}), Text(pseudonym)})
             .Rows() == 1;
}

// The three counts are parts of one statement and so come from the same snapshot of the database.
ActivityCounts PgStorage::Activity(std::int64_t since) {
  Lease c = Acquire();
  PgResult r = c->Run("SELECT (SELECT count(*) FROM players WHERE seen_at >= $1), (SELECT count(*) FROM records WHERE "
                      "updated_at >= $1), (SELECT count(*) FROM coupon_redemptions WHERE redeemed_at >= $1)",
                      {Text(since)});
  return {r.Int(0, 0), r.Int(0, 1), r.Int(0, 2)};
}

// False when the name is taken; the existing operator keeps role and password hash.
bool PgStorage::AddOperator(const OperatorRow& row) {
  Lease c = Acquire();
  return c->Run("INSERT INTO operators (name, role, password_hash, created_at) VALUES ($1, $2, $3, $4) ON CONFLICT DO "
                "NOTHING RETURNING 1",
                {Text(row.name), Text(row.role), Text(row.passwordHash), Text(row.createdAt)})
             .Rows() == 1;
}

std::optional<OperatorRow> PgStorage::FindOperator(std::string_view name) {
  Lease c = Acquire();
  PgResult r = c->Run("SELECT name, role, password_hash, created_at FROM operators WHERE name = $1", {Text(name)});
  if (r.Rows() == 0) return std::nullopt;
  return OperatorRow{r.Get(0, 0), r.Get(0, 1), r.Get(0, 2), r.Int(0, 3)};
}

std::vector<OperatorRow> PgStorage::ListOperators() {
  Lease c = Acquire();
  // The hashes stay in the database: a list never needs them.
  PgResult r = c->Run("SELECT name, role, created_at FROM operators ORDER BY name");
  std::vector<OperatorRow> out;
  // The hash field is left empty, so these rows cannot be used to check a password; FindOperator
  // gives the hash.
  for (int i = 0; i < r.Rows(); ++i) out.push_back({r.Get(i, 0), r.Get(i, 1), "", r.Int(i, 2)});
  return out;
}

void PgStorage::AddAudit(const AuditRow& row) {
  Lease c = Acquire();
  c->Run("INSERT INTO audit_trail (at, actor, action, target, before_value, after_value) VALUES ($1, $2, $3, $4, $5, $6)",
         {Text(row.at), Text(row.actor), Text(row.action), Text(row.target), Text(row.before), Text(row.after)});
}

// Ordered by id and not by time, so entries of the same second keep an order and a clock set back
// does not reorder the trail.
std::vector<AuditRow> PgStorage::ListAudit(std::int64_t limit) {
  Lease c = Acquire();
  PgResult r = c->Run("SELECT id, at, actor, action, target, before_value, after_value FROM audit_trail ORDER BY id DESC "
                      "LIMIT $1",
                      {Text(limit)});
  std::vector<AuditRow> out;
  for (int i = 0; i < r.Rows(); ++i) {
    out.push_back({r.Int(i, 0), r.Int(i, 1), r.Get(i, 2), r.Get(i, 3), r.Get(i, 4), r.Get(i, 5), r.Get(i, 6)});
  }
  return out;
}

}  // namespace anvil::server
