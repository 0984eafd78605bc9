/*
 * Runs the curl client against a real loopback socket, checking both the bytes it sends and how it
 * reports good, cut, oversized and refused replies. Each test starts a scripted server, sends one
 * request to its Url and waits in Finish; only then does it inspect the response and what the
 * server received. Transport failures show as status 0 with an error text, while an HTTP error
 * such as 401 is an ordinary reply. Every server must get a connection, since its destructor waits
 * for the serving thread.
 */
#include "platform/HttpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace anvil {
namespace {

// A one-connection server on loopback that reads one request and answers with scripted bytes, then
// closes: enough to show the client a good reply, a cut one or an oversized one.
class ScriptedSocketServer {
 public:
  // The port is left at zero so the system picks a free one, which getsockname then reads back for
  // Url. Listening starts before the thread does, so a client may connect as soon as the
  // constructor returns, even if accept has not been reached yet.
  explicit ScriptedSocketServer(std::string answer) : answer_(std::move(answer)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedSocketServer() {
    // Joins before closing the listener, because Serve may still be using it. With no client,
    // accept would block and this join would never return.
    thread_.join();
    ::close(listener_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1/test"; }
  // Read it only after the reply has arrived: the serving thread appends to the string without a
  // lock, but stops before it writes the answer.
  const std::string& Received() const { return received_; }

 private:
  void Serve() {
    const int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) return;
    char buffer[4096];
    // A request may arrive in several reads, so reading goes on until the blank line ending the
    // headers and then the announced body are in. Answering early could leave Received with a
    // partial request.
    while (received_.find("\r\n\r\n") == std::string::npos || !BodyComplete()) {
      const ssize_t n = ::read(connection, buffer, sizeof buffer);
      if (n <= 0) break;
      received_.append(buffer, static_cast<std::size_t>(n));
    }
    (void)::write(connection, answer_.data(), answer_.size());
    ::close(connection);
  }
  // Relies on the header end having been found, which the loop tests first. A request without a
  // Content-Length, such as a GET, is complete at its blank line.
  bool BodyComplete() const {
    const auto headerEnd = received_.find("\r\n\r\n");
    const auto at = received_.find("Content-Length: ");
    if (at == std::string::npos) return true;
    // The 16 skips "Content-Length: " itself, and stoul stops at the carriage return after the
    // digits.
    const std::size_t length = std::stoul(received_.substr(at + 16));
    // The 4 counts the blank-line separator, so headers ending at offset 200 with a length of 9
    // need 213 bytes.
    return received_.size() >= headerEnd + 4 + length;
  }

  std::string answer_;
  int listener_ = -1;
  int port_ = 0;
  std::string received_;
  std::thread thread_;
};

// Waits up to ten seconds for the client to go idle, so a stuck transfer fails the expectation
// instead of hanging the test here.
HttpResponse Finish(CurlHttpClient& client, std::shared_ptr<const HttpCall> call) {
  EXPECT_TRUE(client.WaitIdle(std::chrono::seconds(10)));
  EXPECT_TRUE(call->Done());
  return call->Response();
}

TEST(HttpClientTest, PostsTheFormWithItsHeadersInOrderAndReadsTheReply) {
  ScriptedSocketServer server("HTTP/1.1 401 Unauthorized\r\nContent-Length: 9\r\nConnection: close\r\n\r\n{\"e\":401}");
  CurlHttpClient client;
  HttpRequest request;
  request.url = server.Url();
  request.headers = {{"Authorization", "Bearer "}, {"X-One", "1"}, {"X-Two", "2"}};
  // Holds a space, a two-byte UTF-8 letter and the form's own separators, each of which must be
  // percent-encoded to keep the fields apart.
  request.body = EncodeForm({{"uuid", "a b"}, {"code", "K\xC3\xBC&=+"}});
  const HttpResponse response = Finish(client, client.Send(request));
  EXPECT_EQ(response.status, 401);
  EXPECT_EQ(response.body, "{\"e\":401}");
  EXPECT_TRUE(response.error.empty());
  const std::string& sent = server.Received();
  // Searching backwards from position 0 can match only at the start, making this a prefix check.
  EXPECT_EQ(sent.rfind("POST /v1/test HTTP/1.1\r\n", 0), 0u) << sent;
  EXPECT_LT(sent.find("X-One: 1"), sent.find("X-Two: 2"));
  EXPECT_NE(sent.find("Content-Type: application/x-www-form-urlencoded"), std::string::npos);
  EXPECT_NE(sent.find("\r\n\r\nuuid=a%20b&code=K%C3%BC%26%3D%2B"), std::string::npos) << sent;
  EXPECT_EQ(client.InFlight(), 0u);
}

TEST(HttpClientTest, AReplyCutOffMidwayIsAFailureNotAShortBody) {
  // Promises 100 bytes but sends 12 before closing. The 200 already received must not survive, or
  // a caller might parse the fragment as a whole reply.
  ScriptedSocketServer server("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"token\":\"ab");
  CurlHttpClient client;
  const HttpResponse response = Finish(client, client.Send({server.Url(), {}, "a=1"}));
  EXPECT_EQ(response.status, 0);
  EXPECT_TRUE(response.body.empty());
  EXPECT_FALSE(response.error.empty());
}

TEST(HttpClientTest, AReplyAboveTheCapIsRefused) {
  ScriptedSocketServer server("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + std::string(5000, 'x'));
  // The cap of 1000 bytes is below the 5000 the server announces and sends.
  CurlHttpClient client(1000);
  const HttpResponse response = Finish(client, client.Send({server.Url(), {}, ""}));
  EXPECT_EQ(response.status, 0);
  EXPECT_NE(response.error.find("larger"), std::string::npos) << response.error;
}

TEST(HttpClientTest, ARefusedConnectionIsAFailure) {
  int port = 0;
  {
    ScriptedSocketServer probe("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    CurlHttpClient client;
    port = std::stoi(probe.Url().substr(17));
    (void)Finish(client, client.Send({probe.Url(), {}, ""}));
  }
  // By now the probe has served its one request and closed its listener, so its port is known but
  // nothing listens there.
  CurlHttpClient client;
  HttpRequest request{"http://127.0.0.1:" + std::to_string(port) + "/", {}, ""};
  request.timeoutSeconds = 5;
  const HttpResponse response = Finish(client, client.Send(request));
  EXPECT_EQ(response.status, 0);
  EXPECT_FALSE(response.error.empty());
}

TEST(HttpClientTest, FormEncodingKeepsOnlyUnreservedCharacters) {
  struct Case {
    NameValues fields;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{}, ""},
      {{{"a", ""}}, "a="},
      {{{"a", "1"}, {"b", "2"}}, "a=1&b=2"},
      {{{"column[]", "x y"}}, "column%5B%5D=x%20y"},
      {{{"k", "-._~AZaz09"}}, "k=-._~AZaz09"},
      {{{"k", "\xff\n"}}, "k=%FF%0A"},
  };
  // The cases cover an empty form, an empty value, field names being encoded like values,
  // unreserved characters left alone, and raw bytes such as 0xFF becoming %FF.
  for (const Case& c : cases) EXPECT_EQ(EncodeForm(c.fields), c.text);
}

TEST(HttpClientTest, AGetSendsNoBodyAndReadsTheContentType) {
  ScriptedSocketServer server("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 4\r\nConnection: close\r\n\r\nabcd");
  CurlHttpClient client;
  HttpRequest request;
  request.url = server.Url();
  request.method = HttpMethod::Get;
  const HttpResponse response = Finish(client, client.Send(request));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "abcd");
  EXPECT_EQ(response.contentType, "image/png");
  const std::string& sent = server.Received();
  EXPECT_EQ(sent.rfind("GET /v1/test HTTP/1.1\r\n", 0), 0u) << sent;
  // Neither header may appear, since a GET has no body to describe.
  EXPECT_EQ(sent.find("Content-Type"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("Content-Length"), std::string::npos) << sent;
}

TEST(HttpClientTest, ARequestsOwnCapIsKeptBelowTheTransports) {
  ScriptedSocketServer server("HTTP/1.1 200 OK\r\nContent-Length: 3000\r\n\r\n" + std::string(3000, 'x'));
  CurlHttpClient client;
  HttpRequest request;
  request.url = server.Url();
  request.method = HttpMethod::Get;
  // The client is built with its default cap, so the 3000-byte reply is refused because of this
  // request's own limit of 2000.
  request.maxReplyBytes = 2000;
  const HttpResponse response = Finish(client, client.Send(request));
  EXPECT_EQ(response.status, 0);
  EXPECT_NE(response.error.find("larger"), std::string::npos) << response.error;
}

}  // namespace
}  // namespace anvil
