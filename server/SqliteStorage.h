#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/Storage.h"

struct sqlite3;
struct sqlite3_stmt;

namespace anvil::server {

// The embedded storage: one SQLite file in WAL mode, with a schema version and migrations run at open. Each
// worker takes a connection from a small pool; writes are immediate transactions with a busy wait.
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
  bool RememberRequest(std::string_view key, std::int64_t expiresAt) override;
  void ForgetExpiredRequests(std::int64_t now) override;
  PlayerRow UpsertPlayer(const PlayerRow& player) override;
  std::optional<PlayerRow> FindPlayer(std::string_view uuid) override;
  void StoreToken(std::string_view tokenHash, const TokenRow& token) override;
  std::optional<TokenRow> FindToken(std::string_view tokenHash) override;
  bool Ping() override;
  SaveOutcome SaveRecord(std::string_view skey, std::string_view owner, bool isPrivate, const NameValues& columns,
                         std::int64_t now, std::size_t versionsKept) override;
  std::optional<RecordRow> LoadRecord(std::string_view skey) override;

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
  void Migrate();
  // Runs a write transaction; the writers of this process take turns here rather than in SQLite's busy wait.
  template <typename Fn>
  auto Write(Lease& connection, Fn body);

  std::filesystem::path file_;
  std::mutex mutex_;
  std::mutex writeMutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace anvil::server
