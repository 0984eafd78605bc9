#include "server/HttpServer.h"

#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/Log.h"

namespace anvil::server {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using SteadyClock = std::chrono::steady_clock;

namespace {

// What is read from a connection after its last reply, so that the client reads that reply before the
// connection closes: at most this much, for at most `kDrainFor`.
constexpr std::size_t kDrainBytes = 256 * 1024;
constexpr auto kDrainFor = std::chrono::seconds(1);
// How long accepting pauses when the process is out of file descriptors.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

// The byte that `%XX` stands for, or -1.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A path as a log line shows it: its escapes decoded, then every byte but letters, digits and "/-._~"
// written as %XX, so a request can put neither a line break nor a terminal escape into the log.
std::string LoggedPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string decoded;
  for (std::size_t i = 0; i < path.size() && decoded.size() < 512; ++i) {
    if (path[i] == '%' && i + 2 < path.size() && HexValue(path[i + 1]) >= 0 && HexValue(path[i + 2]) >= 0) {
      decoded += static_cast<char>(HexValue(path[i + 1]) * 16 + HexValue(path[i + 2]));
      i += 2;
    } else {
      decoded += path[i];
    }
  }
  std::string out;
  for (char c : decoded) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  if (decoded.size() >= 512) out += "...";
  return out;
}

using Reply = http::response<http::string_body>;

std::string Text(beast::string_view text) { return std::string(text.data(), text.size()); }

// An error of the HTTP parser itself (a malformed request), as against one of the connection.
bool ParserError(const beast::error_code& ec) {
  return ec.category() == http::make_error_code(http::error::bad_target).category() && ec != http::error::end_of_stream &&
         ec != http::error::partial_message;
}

Reply ToResponse(const HttpReply& reply, bool keepAlive) {
  Reply response;
  response.version(11);
  // A status out of HTTP's range is the site's fault, not the client's.
  response.result(reply.status >= 100 && reply.status <= 599 ? static_cast<unsigned>(reply.status) : 500u);
  if (!reply.contentType.empty()) response.set(http::field::content_type, reply.contentType);
  for (const auto& [name, value] : reply.headers) response.insert(name, value);
  response.body() = reply.body;
  response.keep_alive(keepAlive);
  response.prepare_payload();
  return response;
}

// The site's refusal, or a bare one when the site's own fails.
HttpReply Refusal(const HttpSite& site, int status, std::string_view code) {
  try {
    return site.refuse(status, code);
  } catch (const std::exception&) {
    return {status, "text/plain", {}, std::string(code)};
  }
}

// Lifts the process's limit of open files to its hard limit, so that the connection caps, not the
// default limit, decide how many clients are served.
void RaiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

class Connection;

// What serves one listener; the HttpServer's state.
struct Listener {
  Listener(HttpSite s, HttpLimits l, bool v) : site(std::move(s)), limits(l), verbose(v) {}
  // Connections still held by pending handlers end with the I/O context, after everything else here.
  ~Listener() {
    io.stop();
    workers.join();
    lane.join();
    tornDown = true;
  }

  // One thread reads and writes every connection; the site's handler runs on the workers.
  net::io_context io{1};
  HttpSite site;
  const HttpLimits limits;
  const bool verbose;
  tcp::acceptor acceptor{io};
  net::thread_pool workers{static_cast<std::size_t>(limits.workers)};
  // The requests the site marks as its own lane's, so they never queue behind a held worker.
  net::thread_pool lane{static_cast<std::size_t>(std::max(limits.laneWorkers, 1))};
  net::steady_timer acceptPause{io};
  net::steady_timer stopLimit{io};
  std::atomic<bool> stopAsked{false};
  std::atomic<std::size_t> waiting{0};  // requests handed to the workers and not yet answered
  std::atomic<std::size_t> laneWaiting{0};  // requests handed to the lane and not yet answered
  std::atomic<std::size_t> open{0};     // connections open, for the metrics

  // Touched on the I/O thread only.
  bool stopping = false;
  bool tornDown = false;
  std::unordered_set<Connection*> connections;
  std::unordered_map<std::string, std::size_t> perAddress;
  std::string turnAway;  // the whole reply sent to a connection over a cap

  void Accept();
  void Admit(tcp::socket socket);
  void BeginStop();
  void Forget(Connection* connection, const std::string& address);
};

// One client connection: reads a request within its limits, hands it to a worker, writes the reply,
// and waits for the next one until the idle timeout.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(Listener& server, tcp::socket socket, std::string address)
      : server_(server), stream_(std::move(socket)), address_(std::move(address)) {
    server_.connections.insert(this);
    server_.open.store(server_.connections.size());
    ++server_.perAddress[address_];
  }
  ~Connection() { server_.Forget(this, address_); }

  void Start() { WaitForRequest(); }

  // At a stop: a connection with no request in hand closes now; one with a request closes after its reply.
  void StopIfIdle() {
    if (!handling_) Close();
  }

 private:
  using Parser = http::request_parser<http::string_body>;

  void WaitForRequest() {
    handling_ = false;
    if (server_.stopping) return Close();
    if (buffer_.size() > 0) return ReadHeader();
    stream_.expires_after(server_.limits.idleTimeout);
    stream_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      if (ec) return self->Close();
      self->buffer_.commit(n);
      self->ReadHeader();
    });
  }

  void ReadHeader() {
    started_ = SteadyClock::now();
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(server_.limits.maxHeaderBytes));
    parser_->body_limit(server_.limits.maxBody);
    stream_.expires_after(server_.limits.headerDeadline);
    http::async_read_header(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      self->OnHeader(ec);
    });
  }

  void OnHeader(beast::error_code ec) {
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
      // A request line that never ended (no target read) is a target too long; else the headers are too large.
      return parser_->get().target().empty() ? Refuse(414, "REQUEST_URI_TOO_LONG") : Refuse(431, "REQUEST_HEADERS_TOO_LARGE");
    }
    if (ec == http::error::body_limit) return Refuse(413, "REQUEST_TOO_LARGE");
    if (ec) return ParserError(ec) ? Refuse(400, "REQUEST_MALFORMED") : Close();
    const auto& request = parser_->get();
    if (request.target().size() > server_.limits.maxTarget) return Refuse(414, "REQUEST_URI_TOO_LONG");
    std::size_t count = 0;
    for (auto it = request.begin(); it != request.end(); ++it) ++count;
    if (count > server_.limits.maxHeaders) return Refuse(431, "REQUEST_HEADERS_TOO_LARGE");
    if (parser_->is_done()) return Dispatch();
    if (beast::iequals(request[http::field::expect], "100-continue")) {
      auto goOn = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
      stream_.expires_after(server_.limits.writeDeadline);
      http::async_write(stream_, *goOn, [self = shared_from_this(), goOn](beast::error_code e, std::size_t) {
        if (e) return self->Close();
        self->ReadBody();
      });
      return;
    }
    ReadBody();
  }

  void ReadBody() {
    stream_.expires_after(server_.limits.bodyDeadline);
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec == http::error::body_limit) return self->Refuse(413, "REQUEST_TOO_LARGE");
      if (ec) return ParserError(ec) ? self->Refuse(400, "REQUEST_MALFORMED") : self->Close();
      self->Dispatch();
    });
  }

  void Dispatch() {
    handling_ = true;
    auto& message = parser_->get();
    const bool keepAlive = message.keep_alive();
    HttpRequest request;
    request.method = Text(message.method_string());
    const std::string_view target(message.target().data(), message.target().size());
    const std::size_t mark = target.find('?');
    request.path = std::string(target.substr(0, mark));
    if (mark != std::string_view::npos) request.query = std::string(target.substr(mark + 1));
    for (const auto& field : message) request.headers.emplace_back(Text(field.name_string()), Text(field.value()));
    request.body = std::move(message.body());
    request.peer = address_;
    bool ownLane = false;
    try {
      ownLane = server_.site.ownLane && server_.site.ownLane(request);
    } catch (const std::exception&) {
    }
    const std::size_t room = ownLane ? static_cast<std::size_t>(std::max(server_.limits.laneWorkers, 1)) + server_.limits.laneQueue
                                     : static_cast<std::size_t>(server_.limits.workers) + server_.limits.queue;
    std::atomic<std::size_t>& waiting = ownLane ? server_.laneWaiting : server_.waiting;
    if (waiting.load() >= room) return Refuse(503, "SERVER_BUSY");
    parser_.reset();
    ++waiting;
    // The guard keeps the I/O thread running until the reply is written.
    auto run = [self = shared_from_this(), request = std::move(request), keepAlive, &waiting,
                guard = net::make_work_guard(server_.io)]() mutable {
      HttpReply reply;
      try {
        reply = self->server_.site.handle(request);
      } catch (const std::exception&) {
        reply = Refusal(self->server_.site, 500, "INTERNAL_ERROR");
      }
      --waiting;
      auto executor = self->stream_.get_executor();
      net::post(executor, [self = std::move(self), request = std::move(request), reply = std::move(reply), keepAlive] {
        self->Write(reply, keepAlive, request);
      });
      guard.reset();
    };
    if (ownLane) {
      net::post(server_.lane, std::move(run));
    } else {
      net::post(server_.workers, std::move(run));
    }
  }

  // A request the layer refuses by itself: its reply, then the connection ends, since what follows on it
  // cannot be told apart from the refused request's rest.
  void Refuse(int status, std::string_view code) {
    handling_ = true;
    HttpRequest request;
    if (parser_ && parser_->is_header_done()) {
      request.method = Text(parser_->get().method_string());
      request.path = Text(parser_->get().target().substr(0, 512));
    }
    parser_.reset();
    Write(Refusal(server_.site, status, code), false, request);
  }

  void Write(const HttpReply& reply, bool keepAlive, const HttpRequest& request) {
    keepAlive = keepAlive && !server_.stopping;
    if (server_.verbose) LogRequest(request, reply.status);
    auto response = std::make_shared<Reply>(ToResponse(reply, keepAlive));
    stream_.expires_after(server_.limits.writeDeadline);
    http::async_write(stream_, *response, [self = shared_from_this(), response, keepAlive](beast::error_code ec, std::size_t) {
      if (ec) return self->Close();
      if (keepAlive) return self->WaitForRequest();
      self->Finish();
    });
  }

  void LogRequest(const HttpRequest& request, int status) const {
    const double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - started_).count();
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.1f ms", ms);
    // The client's address as the proxy forwards it (its first entry), else the peer's.
    std::string client = request.Header("X-Forwarded-For");
    client = client.substr(0, client.find(','));
    if (client.empty()) client = address_;
    Log::Info(LoggedPath(request.method.empty() ? "-" : request.method) + " " +
              LoggedPath(request.path.empty() ? "-" : request.path) + " " + std::to_string(status) + " " + duration +
              " " + LoggedPath(client));
  }

  // Ends the connection after its last reply: no more is sent, and what the client still sends is read
  // and dropped for a little while, so that the reply is not lost to a reset.
  void Finish() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    drainUntil_ = SteadyClock::now() + kDrainFor;
    Drain();
  }

  void Drain() {
    if (drained_ >= kDrainBytes || SteadyClock::now() >= drainUntil_) return Close();
    stream_.expires_at(drainUntil_);
    stream_.async_read_some(net::buffer(drain_), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      if (ec) return self->Close();
      self->drained_ += n;
      self->Drain();
    });
  }

  void Close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  Listener& server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<Parser> parser_;
  const std::string address_;
  bool handling_ = false;  // a request read whole and not yet answered
  SteadyClock::time_point started_;
  SteadyClock::time_point drainUntil_;
  std::size_t drained_ = 0;
  std::array<char, 4096> drain_{};
};

void Listener::Accept() {
  acceptor.async_accept(io, [this](beast::error_code ec, tcp::socket socket) {
    if (stopping || !acceptor.is_open()) return;
    if (ec && ec != net::error::no_descriptors && ec != net::error::no_buffer_space && ec != net::error::no_memory &&
        ec.value() != ENFILE) {
      return Accept();  // a client gone before it was accepted
    }
    if (ec) {
      // Out of descriptors (or memory): wait a little rather than spin, and go on.
      acceptPause.expires_after(kAcceptPause);
      acceptPause.async_wait([this](beast::error_code e) {
        if (!e && !stopping) Accept();
      });
      return;
    }
    Admit(std::move(socket));
    Accept();
  });
}

void Listener::Admit(tcp::socket socket) {
  beast::error_code ec;
  const auto peer = socket.remote_endpoint(ec);
  if (ec) return;
  std::string address = peer.address().to_string();
  const auto it = perAddress.find(address);
  const std::size_t fromThere = it == perAddress.end() ? 0 : it->second;
  if (connections.size() >= limits.maxConnections || fromThere >= limits.maxConnectionsPerAddress) {
    // Over a cap: one short reply if the socket takes it at once, then closed; never read.
    (void)::send(socket.native_handle(), turnAway.data(), turnAway.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    socket.shutdown(tcp::socket::shutdown_both, ec);
    socket.close(ec);
    return;
  }
  socket.set_option(tcp::no_delay(true), ec);
  std::make_shared<Connection>(*this, std::move(socket), std::move(address))->Start();
}

void Listener::Forget(Connection* connection, const std::string& address) {
  if (tornDown) return;
  connections.erase(connection);
  open.store(connections.size());
  const auto it = perAddress.find(address);
  if (it != perAddress.end() && --it->second == 0) perAddress.erase(it);
  if (stopping && connections.empty()) stopLimit.cancel();
}

void Listener::BeginStop() {
  if (stopping) return;
  stopping = true;
  beast::error_code ignored;
  acceptor.close(ignored);
  acceptPause.cancel();
  // Closing a connection may end it at once: walk a copy.
  const std::vector<Connection*> open(connections.begin(), connections.end());
  for (Connection* connection : open) {
    if (connections.contains(connection)) connection->StopIfIdle();
  }
  if (connections.empty()) return;
  // Requests in hand get their replies; past the deadline of one reply the server stops anyway.
  stopLimit.expires_after(limits.headerDeadline + limits.writeDeadline);
  stopLimit.async_wait([this](beast::error_code e) {
    if (!e) io.stop();
  });
}

}  // namespace

struct HttpServer::Impl : Listener {
  using Listener::Listener;
};

HttpServer::HttpServer(HttpSite site, HttpLimits limits, bool verbose)
    : impl_(std::make_unique<Impl>(std::move(site), limits, verbose)) {
  std::ostringstream turnAway;
  turnAway << ToResponse(Refusal(impl_->site, 503, "TOO_MANY_CONNECTIONS"), false);
  impl_->turnAway = turnAway.str();
}

HttpServer::~HttpServer() = default;

std::size_t HttpServer::OpenConnections() const { return impl_->open.load(); }

int HttpServer::Bind(const std::string& host, int port) {
  RaiseOpenFileLimit();
  try {
    tcp::resolver resolver(impl_->io);
    const auto found = resolver.resolve(host, std::to_string(port), tcp::resolver::passive);
    if (found.empty()) return -1;
    const tcp::endpoint endpoint = *found.begin();
    tcp::acceptor& acceptor = impl_->acceptor;
    acceptor.open(endpoint.protocol());
    acceptor.set_option(net::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(kListenQueue);
    return acceptor.local_endpoint().port();
  } catch (const std::exception&) {
    beast::error_code ignored;
    impl_->acceptor.close(ignored);
    return -1;
  }
}

bool HttpServer::Listen() {
  if (!impl_->acceptor.is_open()) return false;
  if (impl_->stopAsked.load()) return true;
  impl_->Accept();
  // What throws on the I/O thread ends the connection it served, never the listener.
  for (;;) {
    try {
      impl_->io.run();
      break;
    } catch (const std::exception& e) {
      Log::Error(std::string("HTTP layer: ") + e.what());
    }
  }
  // The requests the workers still hold are answered by no one now: they are waited for, then dropped.
  impl_->workers.join();
  impl_->lane.join();
  return true;
}

void HttpServer::Stop() {
  impl_->stopAsked.store(true);
  net::post(impl_->io, [impl = impl_.get()] { impl->BeginStop(); });
}

}  // namespace anvil::server
