#pragma once
#include <libpq-fe.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

namespace anvil::test {

// The PostgreSQL server the test run started (tools/pg-test-server.sh, a ctest fixture): its connection
// string, or nullopt with the reason when it could not be started.
inline std::optional<std::string> PgConnection(std::string* why = nullptr) {
  const std::string state = std::string(ANVIL_TEST_TMP) + "/pg";
  std::ifstream in(state + "/connection");
  std::string connection;
  if (in && std::getline(in, connection) && !connection.empty()) return connection;
  std::ifstream reason(state + "/unavailable");
  std::string text = "the PostgreSQL test server was not started";
  if (reason) std::getline(reason, text);
  if (why) *why = text;
  return std::nullopt;
}

// Runs one statement on a connection; false with `error` when it fails.
inline bool PgRun(const std::string& connection, const std::string& sql, std::string* error = nullptr) {
  PGconn* conn = PQconnectdb(connection.c_str());
  PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
  bool ok = PQstatus(conn) == CONNECTION_OK;
  if (ok) {
    PGresult* r = PQexec(conn, sql.c_str());
    ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
  }
  if (!ok && error) *error = PQerrorMessage(conn);
  PQfinish(conn);
  return ok;
}

// A fresh, empty database of its own on the test server, for one test; its connection string.
inline std::optional<std::string> FreshPgDatabase(std::string* why = nullptr) {
  auto server = PgConnection(why);
  if (!server) return std::nullopt;
  static std::atomic<int> serial{0};
  const std::string name = "anvil_" + std::to_string(::getpid()) + "_" + std::to_string(serial.fetch_add(1));
  std::string error;
  PgRun(*server, "DROP DATABASE IF EXISTS " + name);
  if (!PgRun(*server, "CREATE DATABASE " + name, &error)) {
    if (why) *why = "cannot make a test database: " + error;
    return std::nullopt;
  }
  const std::size_t slash = server->rfind('/');
  return server->substr(0, slash + 1) + name;
}

}  // namespace anvil::test
