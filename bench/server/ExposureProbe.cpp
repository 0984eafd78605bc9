// The exposure probes of anvil-server on loopback, bounded in count and time: how long GET /health takes
// while many idle connections are open, while slow clients trickle bytes, and while one client sends an
// endless header; and how much memory the server holds during and after. One JSON line per probe, on
// SQLite and then on PostgreSQL when the test run's server is up.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "../../tests/ServerProcess.h"
#include "tests/server/PgTestDatabase.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kIdleConnections = 1000;
constexpr int kSlowClients = 40;
constexpr auto kSlowFor = std::chrono::seconds(6);
constexpr std::size_t kEndlessHeaderBytes = 256 * 1024 * 1024;
constexpr auto kEndlessFor = std::chrono::seconds(8);

int Connect(int port, const std::string& from = {}) { return anvil::test::ConnectLoopback(port, 10, from); }

// One of many loopback addresses, so that the idle connections come from many clients, as they would.
std::string ClientAddress(int i) { return "127.0.1." + std::to_string(1 + i % 200); }

// Milliseconds one GET /health took on a fresh connection, or -1 when it got no 200 within 10 s.
double HealthMs(int port) {
  const auto start = Clock::now();
  const int fd = Connect(port);
  if (fd < 0) return -1;
  const std::string request = "GET /health HTTP/1.1\r\nHost: probe\r\nConnection: close\r\n\r\n";
  (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string got;
  char buffer[1024];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  if (got.rfind("HTTP/1.1 200", 0) != 0) return -1;
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The worst of a few health checks.
double WorstHealthMs(int port, int count) {
  double worst = 0;
  for (int i = 0; i < count; ++i) {
    const double ms = HealthMs(port);
    if (ms < 0) return -1;
    worst = std::max(worst, ms);
  }
  return worst;
}

// The server's resident memory now and at its peak, in MiB.
std::pair<double, double> MemoryMiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  double rss = 0, peak = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmRSS:", 0) == 0) rss = std::stod(line.substr(6)) / 1024;
    if (line.rfind("VmHWM:", 0) == 0) peak = std::stod(line.substr(6)) / 1024;
  }
  return {rss, peak};
}

// The storage of the server being probed, as the report names it.
std::string gStorage;

// A probe's figures; a health time of -1 (no 200 within 10 s) is shown as null.
void Report(const std::string& probe, nlohmann::json figures) {
  figures["probe"] = probe;
  figures["storage"] = gStorage;
  if (figures.contains("healthWorstMs") && figures["healthWorstMs"].get<double>() < 0) figures["healthWorstMs"] = nullptr;
  std::cout << figures.dump() << std::endl;
}

// Every probe against one server on `db`; 0 when the server started and stopped cleanly.
int ProbeServer(const fs::path& folder, const std::string& db) {
  const fs::path settings = anvil::test::WriteServerSettings(folder);
  fs::permissions(settings, fs::perms::owner_read | fs::perms::owner_write);
  anvil::test::ServerProcess server(
      ANVIL_SERVER_PATH, {"serve", "--dev", "--db", db, "--settings", settings.string(), "--port", "0"},
      folder / "server.err");
  const int port = server.Port();
  if (port <= 0) {
    std::cerr << "anvil-server did not start: " << server.ErrorOutput() << "\n";
    return 1;
  }
  Report("baseline", {{"healthWorstMs", WorstHealthMs(port, 20)}, {"rssMiB", MemoryMiB(server.Pid()).first}});

  // Idle connections: opened, left silent, and /health asked meanwhile.
  {
    std::vector<int> idle;
    for (int i = 0; i < kIdleConnections; ++i) {
      const int fd = Connect(port, ClientAddress(i));
      if (fd >= 0) idle.push_back(fd);
    }
    const double worst = WorstHealthMs(port, 5);
    Report("idle connections", {{"connections", idle.size()}, {"healthWorstMs", worst}, {"rssMiB", MemoryMiB(server.Pid()).first}});
    for (int fd : idle) ::close(fd);
  }

  // Slow clients from one address: each sends its request a byte at a time, one byte a second.
  {
    std::vector<int> slow;
    for (int i = 0; i < kSlowClients; ++i) {
      const int fd = Connect(port, "127.0.2.1");
      if (fd >= 0) slow.push_back(fd);
    }
    const std::string request = "POST /v20180501/postbox/item HTTP/1.1\r\nHost: probe\r\nContent-Length: 100\r\n\r\n";
    const auto end = Clock::now() + kSlowFor;
    double worst = 0;
    for (std::size_t at = 0; Clock::now() < end && at < request.size(); ++at) {
      for (int fd : slow) (void)::send(fd, &request[at], 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      const double ms = HealthMs(port);
      worst = ms < 0 ? -1 : worst < 0 ? worst : std::max(worst, ms);
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    Report("slow clients", {{"clients", slow.size()}, {"healthWorstMs", worst}, {"rssMiB", MemoryMiB(server.Pid()).first}});
    for (int fd : slow) ::close(fd);
  }

  // An endless header line from one unauthenticated connection, bounded in bytes and time.
  {
    const int fd = Connect(port, "127.0.3.1");
    const std::string head = "POST /v20180501/postbox/item HTTP/1.1\r\nHost: probe\r\nX-Endless: ";
    (void)::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    const std::string chunk(64 * 1024, 'a');
    std::size_t sent = 0;
    const auto end = Clock::now() + kEndlessFor;
    while (sent < kEndlessHeaderBytes && Clock::now() < end) {
      const ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    const auto during = MemoryMiB(server.Pid());
    const double worst = WorstHealthMs(port, 5);
    char status[13] = {};
    const ssize_t got = ::recv(fd, status, sizeof status - 1, MSG_DONTWAIT);
    ::close(fd);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Report("endless header", {{"bytesAccepted", sent},
                              {"reply", got > 0 ? std::string(status) : std::string()},
                              {"healthWorstMs", worst},
                              {"rssDuringMiB", during.first},
                              {"rssPeakMiB", during.second},
                              {"rssAfterMiB", MemoryMiB(server.Pid()).first}});
  }
  return server.Stop() == 0 ? 0 : 1;
}

}  // namespace

int main() {
  std::signal(SIGPIPE, SIG_IGN);
  const fs::path folder = fs::path(ANVIL_TEST_TMP) / "exposure-probe";
  fs::remove_all(folder);
  fs::create_directories(folder);
  gStorage = "sqlite";
  int status = ProbeServer(folder, (folder / "anvil.db").string());
  std::string why;
  if (const auto db = anvil::test::FreshPgDatabase(&why)) {
    gStorage = "postgresql";
    status |= ProbeServer(folder, *db);
    const auto server = anvil::test::PgConnection();
    anvil::test::PgRun(*server, "DROP DATABASE IF EXISTS " + db->substr(db->rfind('/') + 1));
  } else {
    std::cout << nlohmann::json{{"storage", "postgresql"}, {"measured", false}, {"why", why}}.dump() << std::endl;
  }
  fs::remove_all(folder);
  return status;
}
