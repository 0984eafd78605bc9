#include <gtest/gtest.h>
#include <httplib.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "../ServerProcess.h"
#include "../TestFolder.h"
#include "server/Admin.h"
#include "tests/server/ServerClient.h"

namespace anvil {
namespace {

// anvil-server serve with its console on an admin listener of its own, over HTTP.
class ConsoleProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::FreshTestFolder("console-program");
    db_ = (folder_ / "anvil.db").string();
    std::filesystem::create_directories(folder_ / "pictures");
    std::istringstream password("a long enough password\n");
    std::ostringstream out, err;
    ASSERT_EQ(server::RunAdmin({"--db", db_, "--create", "operator", "add", "ada", "--role", "editor"}, test::kServerStart,
                               password, out, err),
              0)
        << out.str();
    server_ = std::make_unique<test::ServerProcess>(
        ANVIL_SERVER_PATH,
        std::vector<std::string>{"serve", "--dev", "--db", db_, "--settings", test::WriteServerSettings(folder_).string(), "--port", "0",
                                 "--admin-port", "0", "--pictures", (folder_ / "pictures").string(), "--now",
                                 test::kServerStartText},
        folder_ / "server.err");
    ASSERT_TRUE(server_->StartLine()) << server_->ErrorOutput();
  }
  std::filesystem::path folder_;
  std::string db_;
  std::unique_ptr<test::ServerProcess> server_;
};

TEST_F(ConsoleProgramTest, TheConsoleListensOnLoopbackBesideTheGameAndCountsItsRequests) {
  // The listener closes the connection of a body it refuses half-way: a failed write, not the end of the test.
  ::signal(SIGPIPE, SIG_IGN);
  const nlohmann::json& line = *server_->StartLine();
  EXPECT_EQ(line["admin_host"], "127.0.0.1");
  const int adminPort = line["admin_port"];
  ASSERT_GT(adminPort, 0);
  EXPECT_NE(adminPort, server_->Port());
  httplib::Client game("127.0.0.1", server_->Port());
  game.set_keep_alive(true);
  ASSERT_EQ(game.Get("/health")->status, 200);
  // The game's listener serves no console page, and the console's none of the game's.
  EXPECT_EQ(game.Get("/sign-in")->status, 404);
  httplib::Client admin("127.0.0.1", adminPort);
  admin.set_read_timeout(20, 0);
  const auto page = admin.Get("/sign-in");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(admin.Post("/v20180501/access/init", "x=1", "application/x-www-form-urlencoded")->status, 401);
  const auto metrics = admin.Get("/metrics");
  ASSERT_TRUE(metrics);
  EXPECT_NE(metrics->body.find("anvil_requests_total{endpoint=\"/health\",status=\"200\"} 1\n"), std::string::npos) << metrics->body;
  // The game's client above keeps its connection open.
  EXPECT_NE(metrics->body.find("\nanvil_connections_open 1\n"), std::string::npos) << metrics->body;
  // A body past the largest picture is refused by the listener before the console reads it.
  // (It may close the connection before the client has sent it all, so the client may see no reply.)
  const auto huge = admin.Post("/pictures/add", std::string(3 * 1024 * 1024, 'x'), "application/octet-stream");
  if (huge) {
    EXPECT_EQ(huge->status, 413);
    EXPECT_NE(huge->body.find("too large"), std::string::npos);
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder_ / "pictures"));
  EXPECT_EQ(admin.Get("/sign-in")->status, 200);  // and serves on
  EXPECT_EQ(server_->Stop(), 0);
}

TEST(ConsoleProgramLine, AnAdminPortOutOfRangeIsAUsageError) {
  const auto folder = test::FreshTestFolder("console-line");
  const test::ProgramRun run = test::RunProgram(ANVIL_SERVER_PATH,
                                                {"serve", "--db", (folder / "a.db").string(), "--settings",
                                                 test::WriteServerSettings(folder).string(), "--admin-port", "70000"},
                                                folder);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("--admin-port takes 0..65535"), std::string::npos) << run.errors;
}

}  // namespace
}  // namespace anvil

namespace anvil {
namespace {

// The two commands of docs/console.md's "Starting it", run as written in a scratch folder.
TEST(ConsoleDoc, TheStartingExampleAddsAnOperatorAndStartsTheConsole) {
  std::ifstream in(std::filesystem::path(ANVIL_SOURCE_DIR) / "docs" / "console.md");
  const std::string doc((std::istreambuf_iterator<char>(in)), {});
  const std::size_t section = doc.find("## Starting it");
  const std::size_t open = doc.find("```\n", section);
  const std::size_t close = doc.find("```\n", open + 4);
  ASSERT_NE(close, std::string::npos);
  std::istringstream block(doc.substr(open + 4, close - open - 4));
  std::string addLine, serveLine;
  std::getline(block, addLine);
  std::getline(block, serveLine);
  ASSERT_EQ(serveLine.rfind("anvil-server serve ", 0), 0u) << serveLine;

  const auto folder = test::FreshTestFolder("console-doc");
  // A deployment's settings: an identity key of its own, not the development one.
  const auto identityKey = Crypto::Ed25519PublicKey(Bytes(32, 7));
  ASSERT_TRUE(identityKey);
  std::filesystem::copy_file(test::WriteServerSettings(folder, {"SOCIAL_LOGIN_PUBLIC_KEY=" + Crypto::Hex(*identityKey)}),
                             folder / "anvil-server.ini");
  std::filesystem::permissions(folder / "anvil-server.ini", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const std::string bin = std::filesystem::path(ANVIL_SERVER_PATH).parent_path().string();
  const test::ProgramRun added = test::RunProgram("/bin/bash", {"-c", "cd '" + folder.string() + "' && PATH=" + bin + ":$PATH && " + addLine}, folder);
  ASSERT_EQ(added.status, 0) << added.output << added.errors;
  const std::size_t said = doc.find("The first command prints `");
  const std::string printed = doc.substr(said + 26, doc.find('`', said + 26) - said - 26);
  EXPECT_EQ(added.output, printed + "\n");

  std::vector<std::string> words;
  std::istringstream split(serveLine.substr(std::string("anvil-server ").size()));
  for (std::string word; split >> word;) words.push_back(word == "anvil.db" || word == "anvil-server.ini" || word == "pictures"
                                                               ? (folder / word).string()
                                                               : word);
  test::ServerProcess server(ANVIL_SERVER_PATH, words, folder / "server.err");
  ASSERT_TRUE(server.StartLine()) << server.ErrorOutput();
  httplib::Client admin("127.0.0.1", (*server.StartLine())["admin_port"].get<int>());
  const auto page = admin.Get("/sign-in");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("Sign in"), std::string::npos);
  EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
}  // namespace anvil
