#include "server/StorageAddress.h"

#include <cctype>

#include "server/PgStorage.h"
#include "server/SqliteStorage.h"

namespace anvil::server {
namespace {

bool SchemeChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; }

// The scheme of "scheme://...", or empty.
std::string_view SchemeOf(std::string_view db) {
  std::size_t i = 0;
  if (db.empty() || !std::isalpha(static_cast<unsigned char>(db[0]))) return {};
  while (i < db.size() && SchemeChar(db[i])) ++i;
  return db.substr(i, 3) == "://" ? db.substr(0, i) : std::string_view{};
}

// "keyword=" at the start (spaces before and around "=" allowed), as libpq's key-value form begins.
bool KeywordForm(std::string_view db) {
  std::size_t i = 0;
  while (i < db.size() && db[i] == ' ') ++i;
  const std::size_t start = i;
  while (i < db.size() && (std::islower(static_cast<unsigned char>(db[i])) || db[i] == '_')) ++i;
  if (i == start) return false;
  while (i < db.size() && db[i] == ' ') ++i;
  return i < db.size() && db[i] == '=';
}

}  // namespace

std::optional<StorageKind> StorageKindOf(std::string_view db, std::string* error) {
  const std::string_view scheme = SchemeOf(db);
  if (scheme == "postgresql" || scheme == "postgres") return StorageKind::Postgres;
  if (!scheme.empty()) {
    if (error) {
      *error = "the database \"" + std::string(scheme) +
               "://...\" has a scheme this server does not know: give postgresql://..., libpq's key-value pairs "
               "(host=... dbname=...), or the path of an SQLite file";
    }
    return std::nullopt;
  }
  if (KeywordForm(db)) return StorageKind::Postgres;
  if (db.empty()) {
    if (error) *error = "the database is empty";
    return std::nullopt;
  }
  return StorageKind::Sqlite;
}

std::unique_ptr<Storage> OpenStorage(const std::string& db, int connections, const std::string& password) {
  std::string error;
  const auto kind = StorageKindOf(db, &error);
  if (!kind) throw StorageCorrupt(error);
  if (*kind == StorageKind::Postgres) return std::make_unique<PgStorage>(db, connections, password);
  return std::make_unique<SqliteStorage>(db);
}

}  // namespace anvil::server
