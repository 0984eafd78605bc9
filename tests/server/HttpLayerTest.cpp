/*
 * Drives a real HttpServer over raw loopback sockets and checks what it puts on the wire at its
 * limits, deadlines, full queues and shutdown. The fixture's Start binds a port and runs Listen on
 * a second thread, while the test body talks to it through RawConnection. The holding paths block
 * on one shared future, so a test first waits for the count of held requests, then checks what
 * others get, then calls Release. Two tests without the fixture cover the wrappers around a site
 * and a stop asked before listening.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "server/Cors.h"
#include "server/HttpServer.h"
#include "server/Metrics.h"
#include "tests/server/RawHttp.h"

namespace anvil::server {
namespace {

using test::HealthRequest;
using test::RawConnection;

// 64 MiB, meant to be more than the socket buffers take, so that writing the reply blocks when the
// client does not read.
constexpr std::size_t kBig = 64u << 20;

// One HttpServer on loopback serving a small site: GET /health, POST /echo (the body back) and GET /wait,
// which holds its worker until the test lets it go. GET /health and GET /lane-wait (which holds like
// /wait) are marked for the layer's own lane.
class HttpLayerTest : public ::testing::Test {
 protected:
  // Call it once per test: assigning to serving_ while it still owns a running thread would end
  // the program.
  void Start(HttpLimits limits) {
    HttpSite site;
    // The code becomes the whole body, which is how the tests find SERVER_BUSY in the raw reply
    // text.
    site.refuse = [](int status, std::string_view code) { return HttpReply{status, "text/plain", {}, std::string(code)}; };
    site.ownLane = [](const HttpRequest& request) {
      return request.method == "GET" && (request.path == "/health" || request.path == "/lane-wait");
    };
    site.handle = [this](const HttpRequest& request) -> HttpReply {
      if (request.method == "GET" && request.path == "/health") return {200, "text/plain", {}, "ok"};
      if (request.method == "POST" && request.path == "/echo") return {200, "text/plain", {}, request.body};
      if (request.path == "/throw") throw std::runtime_error("a fault of the site");
      if (request.path == "/nonsense") return {1000, "text/plain", {}, "no such status"};
      if (request.path == "/big") return {200, "text/plain", {}, std::string(kBig, 'z')};
      if (request.method == "GET" && (request.path == "/wait" || request.path == "/lane-wait")) {
        {
          // The lock covers the count alone. Held across the wait below, it would keep
          // WaitUntilHeld and a second held request from ever getting the mutex.
          std::lock_guard lock(heldMutex_);
          ++held_;
        }
        heldChanged_.notify_all();
        // A shared future lets several handlers wait at once, and once it is set later requests
        // pass straight through.
        release_.wait();
        return {200, "text/plain", {}, "waited"};
      }
      return {404, "text/plain", {}, "UNKNOWN"};
    };
    server_ = std::make_unique<HttpServer>(std::move(site), limits);
    // Port 0 lets the system pick a free port, so tests running side by side do not collide.
    port_ = server_->Bind("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
    // served_ is a plain bool written on this thread; read it only after serving_ is joined.
    serving_ = std::thread([this] { served_ = server_->Listen(); });
  }
  // Release comes first because a stop still lets a held request finish, so joining with one held
  // could wait for ever. A test that has stopped and joined by itself resets server_ to skip all
  // this.
  void TearDown() override {
    if (!server_) return;
    Release();
    server_->Stop();
    serving_.join();
  }
  // Lets GET /wait answer.
  void Release() {
    // Setting a promise twice throws, so the flag lets a test release early and TearDown release
    // again.
    if (!released_) letGo_.set_value();
    released_ = true;
  }
  // Waits (10 s at most) until `count` requests are held in /wait or /lane-wait.
  bool WaitUntilHeld(int count) {
    std::unique_lock lock(heldMutex_);
    // held_ counts entries and does not go down on release, so `count` is a total since Start, not
    // the number held now.
    return heldChanged_.wait_for(lock, std::chrono::seconds(10), [&] { return held_ >= count; });
  }
  // Whether GET /health on a fresh connection is answered 200.
  bool Healthy(const std::string& from = {}) {
    // This request goes through the own lane, so true says nothing about whether an ordinary
    // worker is free.
    RawConnection c(port_, from);
    return c.Send(HealthRequest()) && c.ReadReply().starts_with("HTTP/1.1 200");
  }

  std::unique_ptr<HttpServer> server_;
  int port_ = 0;
  std::thread serving_;
  bool served_ = false;
  std::mutex heldMutex_;
  std::condition_variable heldChanged_;
  int held_ = 0;  // requests that entered /wait or /lane-wait
  std::promise<void> letGo_;
  bool released_ = false;
  // Must stay below letGo_: members are initialized in declaration order and this one takes its
  // future from that promise.
  std::shared_future<void> release_ = letGo_.get_future().share();
};

TEST_F(HttpLayerTest, ARequestPastALimitIsRefusedWithItsStatusAndNothingAfterItOnTheConnectionIsServed) {
  HttpLimits limits;
  limits.maxTarget = 100;
  limits.maxHeaderBytes = 1024;
  limits.maxHeaders = 8;
  limits.maxBody = 1000;
  Start(limits);
  std::string manyHeaders;
  // Twelve of these plus Host make 13 headers, past the limit of 8, yet only 107 bytes, so the
  // count trips and not the 1024-byte limit.
  for (int i = 0; i < 12; ++i) manyHeaders += "X-" + std::to_string(i) + ": v\r\n";
  struct Case {
    const char* name;
    std::string request;
    const char* status;
  };
  // Each refused case is meant to break one rule. A body of exactly 1000 bytes passes, so maxBody
  // is inclusive, while 1001 is refused on the declared length alone. The chunk size 400 is
  // hexadecimal, 1024 bytes. The endless request line has to be refused before any line end
  // arrives.
  const std::vector<Case> cases = {
      {"within every limit",
       "POST /echo HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 1000\r\n\r\n" + std::string(1000, 'b'),
       "HTTP/1.1 200"},
      {"a long target", "GET /" + std::string(200, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 414"},
      {"a request line that never ends", "GET /" + std::string(5000, 'a'), "HTTP/1.1 414"},
      {"a long header", "GET /health HTTP/1.1\r\nHost: x\r\nX-Long: " + std::string(2000, 'a') + "\r\n\r\n", "HTTP/1.1 431"},
      {"too many headers", "GET /health HTTP/1.1\r\nHost: x\r\n" + manyHeaders + "\r\n", "HTTP/1.1 431"},
      {"a declared body too large", "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 1001\r\n\r\n", "HTTP/1.1 413"},
      {"a chunked body too large",
       "POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n400\r\n" + std::string(1024, 'c') + "\r\n0\r\n\r\n",
       "HTTP/1.1 413"},
      {"a malformed request line", "GET\r\n\r\n", "HTTP/1.1 400"},
      {"a malformed header", "GET /health HTTP/1.1\r\nNo colon here\r\n\r\n", "HTTP/1.1 400"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection connection(port_);
    // What follows a refused request would read as a request of its own if the connection stayed open.
    ASSERT_TRUE(connection.Send(c.request + HealthRequest()));
    // Returns when the server closes, which is why the accepted case asks for Connection: close.
    const std::string got = connection.ReadToEnd();
    EXPECT_TRUE(got.starts_with(c.status)) << got.substr(0, 200);
    // Searching from index 1 skips the first status line, so a hit would be a second reply.
    EXPECT_EQ(got.find("HTTP/1.1", 1), std::string::npos) << got;
  }
  EXPECT_TRUE(Healthy());
}

// An exception that escaped a server thread would end the whole process, so health is asked after
// each bad reply.
TEST_F(HttpLayerTest, ASiteThatThrowsOrAnswersNoStatusGives500AndTheServerServesOn) {
  Start({});
  for (const char* path : {"/throw", "/nonsense"}) {
    RawConnection connection(port_);
    ASSERT_TRUE(connection.Send("GET " + std::string(path) + " HTTP/1.1\r\nHost: x\r\n\r\n"));
    const std::string reply = connection.ReadReply();
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 500")) << path << ": " << reply;
    EXPECT_TRUE(Healthy()) << path;
  }
}

TEST_F(HttpLayerTest, AClientThatAsksBeforeSendingItsBodyIsToldToGoOnOrRefusedAtOnce) {
  HttpLimits limits;
  limits.maxBody = 1000;
  Start(limits);
  RawConnection asking(port_);
  ASSERT_TRUE(asking.Send("POST /echo HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\n"));
  // Compared whole: the interim reply carries no headers, and no final reply may come before the
  // body is sent.
  EXPECT_EQ(asking.ReadReply(), "HTTP/1.1 100 Continue\r\n\r\n");
  ASSERT_TRUE(asking.Send("hello"));
  EXPECT_TRUE(asking.ReadReply().ends_with("\r\n\r\nhello"));
  RawConnection tooLarge(port_);
  ASSERT_TRUE(tooLarge.Send("POST /echo HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 5000\r\n\r\n"));
  // 5000 is past the limit of 1000, so the refusal has to come with no body byte sent and no 100
  // before it.
  EXPECT_TRUE(tooLarge.ReadReply().starts_with("HTTP/1.1 413"));
}

TEST_F(HttpLayerTest, AClientThatDoesNotReadItsReplyLosesTheConnectionAtTheWriteDeadline) {
  HttpLimits limits;
  limits.writeDeadline = std::chrono::seconds(1);
  Start(limits);
  RawConnection reader(port_);
  ASSERT_TRUE(reader.Send("GET /big HTTP/1.1\r\nHost: x\r\n\r\n"));
  // Reads nothing past the deadline: the reply fills the socket buffers and the server gives up on it. The
  // test waits for the server to let the connection go (a loaded machine may fire the deadline late), and
  // at most a minute.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Both calls share the one giveUp time, so together they take at most the minute.
  auto waitFor = [&](bool open) {
    while ((server_->OpenConnections() > 0) != open && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  // Without this first wait the count could still be 0 because nothing was accepted yet, and the
  // second wait would pass at once.
  waitFor(true);  // accepted
  waitFor(false);
  // Checked before Healthy, whose own connection would count as open.
  EXPECT_EQ(server_->OpenConnections(), 0u) << "the connection outlived its write deadline";
  EXPECT_TRUE(Healthy());
  const std::string got = reader.ReadToEnd();
  EXPECT_TRUE(got.starts_with("HTTP/1.1 200"));
  // A complete reply would be kBig plus its headers, so fewer bytes prove it was cut off.
  EXPECT_LT(got.size(), kBig);
}

TEST_F(HttpLayerTest, AKeptAliveConnectionServesRequestAfterRequestAndIsClosedOnceIdle) {
  HttpLimits limits;
  limits.idleTimeout = std::chrono::seconds(1);
  Start(limits);
  RawConnection connection(port_);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(connection.Send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello"));
    const std::string reply = connection.ReadReply();
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 200")) << reply;
    EXPECT_TRUE(reply.ends_with("\r\n\r\nhello")) << reply;
  }
  // Nothing is outstanding on the connection here, so it is the one-second idle timeout that has
  // to close it.
  EXPECT_TRUE(connection.WaitForClose());
}

TEST_F(HttpLayerTest, PastTheQueueARequestIsAnswered503AndTheWorkersStayOnTheirRequests) {
  HttpLimits limits;
  limits.workers = 1;
  limits.queue = 0;
  Start(limits);
  RawConnection held(port_);
  ASSERT_TRUE(held.Send("GET /wait HTTP/1.1\r\nHost: x\r\n\r\n"));
  // Needed before the next request, which could otherwise reach the only worker first and be
  // served.
  ASSERT_TRUE(WaitUntilHeld(1));
  RawConnection refused(port_);
  ASSERT_TRUE(refused.Send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\nhi"));
  const std::string busy = refused.ReadToEnd();
  EXPECT_TRUE(busy.starts_with("HTTP/1.1 503")) << busy;
  EXPECT_NE(busy.find("SERVER_BUSY"), std::string::npos) << busy;
  Release();
  EXPECT_TRUE(held.ReadReply().ends_with("waited"));
  EXPECT_TRUE(Healthy());
}

TEST_F(HttpLayerTest, WhileEveryWorkerIsHeldARequestOnTheSitesOwnLaneIsStillAnswered) {
  HttpLimits limits;
  limits.workers = 2;
  limits.queue = 0;
  Start(limits);
  // Keeps the connections open until their replies are read at the end.
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < limits.workers; ++i) {
    held.push_back(std::make_unique<RawConnection>(port_));
    ASSERT_TRUE(held.back()->Send("GET /wait HTTP/1.1\r\nHost: x\r\n\r\n"));
  }
  ASSERT_TRUE(WaitUntilHeld(limits.workers));
  // Every worker is held and there is no room to wait: an ordinary request is turned away...
  RawConnection ordinary(port_);
  ASSERT_TRUE(ordinary.Send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\nhi"));
  EXPECT_NE(ordinary.ReadToEnd().find("SERVER_BUSY"), std::string::npos);
  // ...and the health check is answered, on fresh connections and on a kept-alive one alike.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Healthy()) << i;
  RawConnection keptAlive(port_);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(keptAlive.Send(HealthRequest()));
    EXPECT_TRUE(keptAlive.ReadReply().ends_with("\r\n\r\nok")) << i;
  }
  Release();
  for (auto& connection : held) EXPECT_TRUE(connection->ReadReply().ends_with("waited"));
}

// The mirror of the test before: with the lane full, a marked request is refused rather than
// passed on to the idle ordinary workers.
TEST_F(HttpLayerTest, TheOwnLaneIsBoundedAndWhatHoldsItLeavesTheWorkersFree) {
  HttpLimits limits;
  limits.laneWorkers = 1;
  limits.laneQueue = 0;
  Start(limits);
  RawConnection held(port_);
  ASSERT_TRUE(held.Send("GET /lane-wait HTTP/1.1\r\nHost: x\r\n\r\n"));
  ASSERT_TRUE(WaitUntilHeld(1));
  RawConnection refused(port_);
  ASSERT_TRUE(refused.Send(HealthRequest()));
  const std::string busy = refused.ReadToEnd();
  EXPECT_TRUE(busy.starts_with("HTTP/1.1 503")) << busy;
  EXPECT_NE(busy.find("SERVER_BUSY"), std::string::npos) << busy;
  RawConnection ordinary(port_);
  ASSERT_TRUE(ordinary.Send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\nhi"));
  EXPECT_TRUE(ordinary.ReadReply().ends_with("\r\n\r\nhi"));
  Release();
  // Read before Healthy: with no lane queue, a health request sent while the lane is still busy
  // could be refused.
  EXPECT_TRUE(held.ReadReply().ends_with("waited"));
  EXPECT_TRUE(Healthy());
}

TEST(HttpSite, TheCorsAndMetricsWrappersKeepTheSitesLaneMarks) {
  HttpSite site;
  site.handle = [](const HttpRequest&) { return HttpReply{}; };
  site.refuse = [](int status, std::string_view) { return HttpReply{status, "text/plain", {}, ""}; };
  site.ownLane = [](const HttpRequest& request) { return request.path == "/health"; };
  Metrics metrics([] { return std::int64_t{1'800'000'000}; });
  const HttpSite wrapped = MeasuredSite(WithCors(std::move(site), {{"http://127.0.0.1:8080"}, {"Content-Type"}}), metrics);
  // A wrapper that built a new site without the mark would leave this empty; the assertion stops
  // the test before the loop calls it.
  ASSERT_TRUE(wrapped.ownLane);
  HttpRequest request;
  request.method = "GET";
  for (const auto& [path, marked] : {std::pair{"/health", true}, std::pair{"/other", false}}) {
    request.path = path;
    EXPECT_EQ(wrapped.ownLane(request), marked) << path;
  }
}

TEST_F(HttpLayerTest, AStopAnswersTheRequestInHandClosesIdleConnectionsAndTakesNoNewOnes) {
  Start({});
  RawConnection idle(port_);
  ASSERT_TRUE(idle.Send(HealthRequest()));
  ASSERT_TRUE(idle.ReadReply().starts_with("HTTP/1.1 200"));
  RawConnection held(port_);
  ASSERT_TRUE(held.Send("GET /wait HTTP/1.1\r\nHost: x\r\n\r\n"));
  ASSERT_TRUE(WaitUntilHeld(1));
  // Stop has to return while /wait is still held, since this same thread releases it only further
  // down.
  server_->Stop();
  EXPECT_TRUE(idle.WaitForClose());
  Release();
  const std::string reply = held.ReadToEnd();
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 200")) << reply;
  // The client did not ask for a close; the stopping server announces it.
  EXPECT_NE(reply.find("Connection: close"), std::string::npos) << reply;
  EXPECT_TRUE(reply.ends_with("waited")) << reply;
  serving_.join();
  EXPECT_TRUE(served_);
  EXPECT_FALSE(RawConnection(port_).Open());
  // Makes TearDown return early; joining serving_ a second time would throw.
  server_.reset();
}

// Listen runs on the test's own thread, so a stop that got lost would show as a hang, not as a
// failed check.
TEST(HttpServer, AStopAskedBeforeListenMakesListenReturnAtOnce) {
  HttpSite site;
  site.handle = [](const HttpRequest&) { return HttpReply{}; };
  site.refuse = [](int status, std::string_view) {
    HttpReply reply;
    reply.status = status;
    return reply;
  };
  HttpServer server(std::move(site), {});
  ASSERT_GT(server.Bind("127.0.0.1", 0), 0);
  server.Stop();
  EXPECT_TRUE(server.Listen());
}

}  // namespace
}  // namespace anvil::server
