#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "../ServerProcess.h"
#include "../TestFolder.h"
#include "tests/server/RawHttp.h"
#include "tests/server/ServerClient.h"

namespace anvil {
namespace {

using test::HealthRequest;
using test::RawConnection;

// anvil-server on SQLite with the HTTP settings a case gives, and what an exposed server meets: clients
// that never finish, that say nothing, or that open too many connections.
class ServerExposureTest : public ::testing::Test {
 protected:
  void Start(const std::vector<std::string>& settingLines) {
    folder_ = test::FreshTestFolder("exposure");
    const auto settings = test::WriteServerSettings(folder_, settingLines);
    server_ = std::make_unique<test::ServerProcess>(
        ANVIL_SERVER_PATH,
        std::vector<std::string>{"serve", "--db", (folder_ / "anvil.db").string(), "--settings", settings.string(),
                                 "--port", "0", "--now", test::kServerStartText, "--dev"},
        folder_ / "server.err");
    ASSERT_GT(server_->Port(), 0) << server_->ErrorOutput();
  }
  void TearDown() override {
    if (server_) {
      EXPECT_EQ(server_->Stop(), 0) << server_->ErrorOutput();
    }
  }
  // The first line of the reply to GET /health on a fresh connection from `from`; empty when none came.
  std::string HealthStatus(const std::string& from = {}) {
    RawConnection c(server_->Port(), from);
    if (!c.Send(HealthRequest())) return "";
    const std::string reply = c.ReadReply();
    return reply.substr(0, reply.find("\r\n"));
  }

  std::filesystem::path folder_;
  std::unique_ptr<test::ServerProcess> server_;
};

TEST_F(ServerExposureTest, AnEndlessHeaderIsCutWith431AndItsBytesAreNotTaken) {
  Start({});
  RawConnection endless(server_->Port());
  ASSERT_TRUE(endless.Send("POST /v20180501/postbox/item HTTP/1.1\r\nHost: x\r\nX-Endless: "));
  const std::string chunk(64 * 1024, 'a');
  std::size_t sent = 0;
  constexpr std::size_t kOffered = 64u << 20;
  while (sent < kOffered && endless.Send(chunk)) sent += chunk.size();
  // The server stops reading at its header limit; what the socket buffers hold is all it ever takes.
  EXPECT_LT(sent, 16u << 20);
  EXPECT_TRUE(endless.ReadReply().starts_with("HTTP/1.1 431"));
  EXPECT_EQ(HealthStatus(), "HTTP/1.1 200 OK");
}

TEST_F(ServerExposureTest, IdleAndSlowClientsHoldNoWorkerAndLoseTheirConnectionsAtTheDeadline) {
  // Two workers: before the requests were read on their own, two silent clients stopped the server.
  Start({"THREADS=2", "HTTP_HEADER_SECONDS=1", "HTTP_IDLE_SECONDS=1"});
  std::vector<std::unique_ptr<RawConnection>> idle, slow;
  for (int i = 0; i < 100; ++i) idle.push_back(std::make_unique<RawConnection>(server_->Port(), "127.0.1." + std::to_string(1 + i % 50)));
  for (int i = 0; i < 10; ++i) slow.push_back(std::make_unique<RawConnection>(server_->Port(), "127.0.2.1"));
  const std::string head = "POST /v20180501/postbox/item HTTP/1.1\r\nHost: x\r\nX-Padding: " + std::string(200, 'p');
  // A byte every 100 ms for at most 5 s: the header deadline, not the trickle, must end each connection.
  std::size_t cut = 0;
  for (std::size_t at = 0; at < 50 && cut < slow.size(); ++at) {
    cut = 0;
    for (auto& c : slow) {
      if (c->ClosedByPeer() || !c->Send(head.substr(at, 1))) ++cut;
    }
    if (at % 10 == 0) {
      EXPECT_EQ(HealthStatus(), "HTTP/1.1 200 OK") << "after " << at << " bytes";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(cut, slow.size());
  std::size_t idleCut = 0;
  for (auto& c : idle) idleCut += c->WaitForClose() ? 1 : 0;
  EXPECT_EQ(idleCut, idle.size());
  EXPECT_EQ(HealthStatus(), "HTTP/1.1 200 OK");
}

TEST_F(ServerExposureTest, ConnectionsPastACapAreTurnedAwayAndServedAgainOnceOthersClose) {
  struct Case {
    const char* setting;
    const char* otherAddress;  // the status a client at another address gets meanwhile
  };
  const Case cases[] = {{"HTTP_MAX_CONNECTIONS_PER_ADDRESS=3", "HTTP/1.1 200 OK"},
                        {"HTTP_MAX_CONNECTIONS=3", "HTTP/1.1 503 Service Unavailable"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    Start({c.setting});
    {
      std::vector<std::unique_ptr<RawConnection>> held;
      for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawConnection>(server_->Port(), "127.0.4.1"));
        ASSERT_TRUE(held.back()->Send(HealthRequest()));
        ASSERT_TRUE(held.back()->ReadReply().starts_with("HTTP/1.1 200"));
      }
      EXPECT_EQ(HealthStatus("127.0.4.1"), "HTTP/1.1 503 Service Unavailable");
      EXPECT_EQ(HealthStatus("127.0.4.2"), c.otherAddress);
    }
    // The server learns of the closes on its own time: asked again until it has.
    std::string again;
    for (int i = 0; i < 100 && again != "HTTP/1.1 200 OK"; ++i) {
      again = HealthStatus("127.0.4.1");
      if (again != "HTTP/1.1 200 OK") std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(again, "HTTP/1.1 200 OK");
    EXPECT_EQ(server_->Stop(), 0);
    server_.reset();
  }
}

}  // namespace
}  // namespace anvil
