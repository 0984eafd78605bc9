// anvil-server's log: one time-stamped line per event, the request lines with their duration and the
// client's forwarded address, and SIGHUP opening the --log file again after a rotation (never ending it).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "../ServerProcess.h"
#include "../TestFolder.h"
#include "server/ServerLog.h"
#include "tests/server/ServerClient.h"

namespace anvil::test {
namespace {

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ServerLog, AnEventIsOneLineWithItsTimeAndLevel) {
  struct Case {
    const char* message;
    const char* line;
  };
  const Case cases[] = {
      {"plain", "2024-03-01T12:00:00Z warning: plain"},
      {"connection to server failed: refused\n\tIs the server running?\n",
       "2024-03-01T12:00:00Z warning: connection to server failed: refused | Is the server running?"},
      {"a\r\n\r\nb", "2024-03-01T12:00:00Z warning: a | b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(server::ServerLog::Line(kServerStart, LogLevel::Warning, c.message), c.line);
  }
}

TEST(ServerLog, SighupOpensTheLogFileAgainAndRequestLinesNameTheClientAndTheirTime) {
  const auto folder = FreshTestFolder("server-log");
  const auto settings = WriteServerSettings(folder);
  const auto logFile = folder / "anvil-server.log";
  ServerProcess server(ANVIL_SERVER_PATH,
                       {"serve", "--dev", "--db", (folder / "anvil.db").string(), "--settings", settings.string(), "--port", "0",
                        "--now", kServerStartText, "--still-clock", "--verbose", "--log", logFile.string()},
                       folder / "server.err");
  ASSERT_GT(server.Port(), 0) << server.ErrorOutput();
  ServerClient client(server.Port());
  auto get = [&](const std::string& path, const std::string& forwardedFor) {
    auto result = client.Raw().Get(path, {{"X-Forwarded-For", forwardedFor}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 404);
  };
  get("/before-rotation", "203.0.113.7, 10.0.0.1");
  // The rotation moves the file away, then tells the server.
  std::filesystem::rename(logFile, folder / "anvil-server.log.1");
  ASSERT_EQ(::kill(server.Pid(), SIGHUP), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(logFile) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  get("/after-rotation", "198.51.100.4");
  EXPECT_EQ(server.Stop(), 0) << "SIGHUP ended the server";

  const std::string before = ReadAll(folder / "anvil-server.log.1");
  const std::string after = ReadAll(logFile);
  EXPECT_NE(before.find("2024-03-01T12:00:00Z info: GET /before-rotation 404 "), std::string::npos) << before;
  EXPECT_NE(before.find(" ms 203.0.113.7\n"), std::string::npos) << before;
  EXPECT_EQ(before.find("after-rotation"), std::string::npos) << before;
  EXPECT_NE(after.find("2024-03-01T12:00:00Z info: GET /after-rotation 404 "), std::string::npos) << after;
  EXPECT_NE(after.find(" ms 198.51.100.4\n"), std::string::npos) << after;
  for (const std::string* log : {&before, &after}) {
    std::istringstream lines(*log);
    for (std::string line; std::getline(lines, line);) EXPECT_TRUE(line.starts_with("2024-03-01T12:00:00Z ")) << line;
  }
  EXPECT_EQ(std::filesystem::status(logFile).permissions() & std::filesystem::perms::others_read,
            std::filesystem::perms::none);
}

TEST(ServerLog, SighupWithoutALogFileLeavesTheServerServing) {
  const auto folder = FreshTestFolder("server-log");
  const auto settings = WriteServerSettings(folder);
  ServerProcess server(ANVIL_SERVER_PATH,
                       {"serve", "--dev", "--db", (folder / "anvil.db").string(), "--settings", settings.string(), "--port", "0"},
                       folder / "server.err");
  ASSERT_GT(server.Port(), 0) << server.ErrorOutput();
  ASSERT_EQ(::kill(server.Pid(), SIGHUP), 0);
  ServerClient client(server.Port());
  EXPECT_TRUE(client.Healthy());
  EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
}  // namespace anvil::test
