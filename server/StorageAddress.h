#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/Storage.h"

namespace anvil::server {

// What a --db names. PostgreSQL in either of libpq's forms: a URI ("postgresql://..." or "postgres://...")
// or key-value pairs ("host=db.example dbname=anvil user=anvil", the first word a keyword followed by "=").
// Anything else with a scheme ("mysql://...", a misspelt "postgress://...") is refused, never taken for a
// file name; the rest is the path of an SQLite file.
enum class StorageKind { Sqlite, Postgres };

// The kind of storage `db` names; nullopt with `error` (which never repeats `db`, only a scheme) when it
// names none.
std::optional<StorageKind> StorageKindOf(std::string_view db, std::string* error);

// Opens the storage `db` names with at most `connections` PostgreSQL connections; `password`, when not
// empty, is the PostgreSQL password (over one in `db`). Throws StorageCorrupt with a message that never
// holds a password.
std::unique_ptr<Storage> OpenStorage(const std::string& db, int connections, const std::string& password = "");

}  // namespace anvil::server
