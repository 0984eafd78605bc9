// What a --db names: PostgreSQL in both of libpq's forms, an SQLite path, or nothing (never a file made
// from a mistyped connection string).
#include <gtest/gtest.h>

#include "server/StorageAddress.h"

namespace anvil::server {
namespace {

TEST(StorageAddress, BothPostgresFormsAPathOrARefusalThatNeverRepeatsTheString) {
  struct Case {
    const char* db;
    std::optional<StorageKind> kind;
  };
  const Case cases[] = {
      {"postgresql://anvil:Hunter2@db.example/anvil", StorageKind::Postgres},
      {"postgres://db.example/anvil", StorageKind::Postgres},
      {"host=db.example dbname=anvil password=Hunter2", StorageKind::Postgres},
      {"  dbname = anvil", StorageKind::Postgres},
      {"anvil.db", StorageKind::Sqlite},
      {"/var/lib/anvil/anvil.db", StorageKind::Sqlite},
      {"./a=b.db", StorageKind::Sqlite},
      {"My Saves/anvil.db", StorageKind::Sqlite},
      {"postgresq://anvil:Hunter2@db.example/anvil", std::nullopt},
      {"postgressql://anvil:Hunter2@db.example/anvil", std::nullopt},
      {"mysql://anvil:Hunter2@db.example/anvil", std::nullopt},
      {"file://anvil.db", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(StorageKindOf(c.db, &error), c.kind) << c.db;
    if (!c.kind) {
      EXPECT_FALSE(error.empty()) << c.db;
      EXPECT_EQ(error.find("Hunter2"), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace anvil::server
