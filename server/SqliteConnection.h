#pragma once
// The SQLite connection of SqliteStorage and the small helpers its statements use; private to the storage.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

#include "server/SqliteStorage.h"

namespace anvil::server {

// How long a statement waits for another writer, in milliseconds; at open, a file held locked is reported
// after the shorter wait.
inline constexpr int kBusyWaitMs = 5000;
inline constexpr int kOpenBusyWaitMs = 1000;

// True for the result codes of a damaged or foreign file.
inline bool IsCorruption(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}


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

// Runs a write transaction; the writers of this process take turns here rather than in SQLite's busy wait.
template <typename Fn>
auto SqliteStorage::Write(Lease& connection, Fn body) {
  std::lock_guard lock(writeMutex_);
  return connection->Write(std::move(body));
}

// Binds a text or an integer to parameter `i` of a statement.
inline void Bind(sqlite3_stmt* s, int i, std::string_view text) {
  sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}
inline void Bind(sqlite3_stmt* s, int i, std::int64_t value) { sqlite3_bind_int64(s, i, value); }
inline void Bind(sqlite3_stmt* s, int i, double value) { sqlite3_bind_double(s, i, value); }
inline void BindNull(sqlite3_stmt* s, int i) { sqlite3_bind_null(s, i); }

// The text of column `i` of the current row.
inline std::string Column(sqlite3_stmt* s, int i) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, i))) : std::string();
}

}  // namespace anvil::server
