#include "server/HttpServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/Log.h"

namespace anvil::server {

struct HttpServer::Impl {
  explicit Impl(HttpSite s) : site(std::move(s)) {}
  HttpSite site;
  httplib::Server server;
  int listenSocket = -1;
};

namespace {

NameValues Headers(const httplib::Request& request) {
  NameValues out;
  for (const auto& [name, value] : request.headers) out.emplace_back(name, value);
  return out;
}

// A path as a log line shows it: every byte but letters, digits and "/-._~" written as %XX, so a request
// can put neither a line break nor a terminal escape into the log.
std::string LoggedPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : path.substr(0, 512)) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  if (path.size() > 512) out += "...";
  return out;
}

void Answer(httplib::Response& response, const HttpReply& reply) {
  response.status = reply.status;
  for (const auto& [name, value] : reply.headers) response.set_header(name, value);
  response.set_content(reply.body, reply.contentType);
}

}  // namespace

HttpServer::HttpServer(HttpSite site, HttpLimits limits, bool verbose) : impl_(std::make_unique<Impl>(std::move(site))) {
  httplib::Server& server = impl_->server;
  const auto workers = static_cast<std::size_t>(limits.workers);
  server.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
  server.set_payload_max_length(limits.maxBody);
  server.set_read_timeout(static_cast<time_t>(limits.headerDeadline.count()), 0);
  server.set_write_timeout(static_cast<time_t>(limits.writeDeadline.count()), 0);
  server.set_keep_alive_max_count(1000);
  // A worker serves one connection at a time: an idle kept-alive connection gives its worker back soon.
  server.set_keep_alive_timeout(2);
  server.set_tcp_nodelay(true);
  // The library listens with a short queue of pending connections; the socket is kept to lengthen it.
  server.set_socket_options([this](int socket) {
    int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    impl_->listenSocket = socket;
  });
  const HttpSite* s = &impl_->site;
  const std::size_t maxBody = limits.maxBody;
  auto serve = [s](const httplib::Request& request, httplib::Response& response, std::string body) {
    HttpRequest got{request.method, request.path, {}, Headers(request), std::move(body), request.remote_addr};
    const auto mark = request.target.find('?');
    if (mark != std::string::npos) got.query = request.target.substr(mark + 1);
    Answer(response, s->handle(got));
  };
  server.Get(R"(/.*)", [serve](const httplib::Request& request, httplib::Response& response) {
    serve(request, response, {});
  });
  // The body is read here rather than by the library, which caps form bodies far below a cloud save.
  server.Post(R"(/.*)", [s, serve, maxBody](const httplib::Request& request, httplib::Response& response,
                                           const httplib::ContentReader& reader) {
    std::uint64_t declared = 0;
    try {
      if (request.has_header("Content-Length")) declared = std::stoull(request.get_header_value("Content-Length"));
    } catch (const std::exception&) {
      Answer(response, s->refuse(400, "REQUEST_MALFORMED"));
      return;
    }
    if (declared > maxBody) {
      Answer(response, s->refuse(413, "REQUEST_TOO_LARGE"));
      return;
    }
    std::string body;
    bool tooLarge = false;
    reader([&](const char* data, std::size_t length) {
      if (body.size() + length > maxBody) {
        tooLarge = true;
        return false;
      }
      body.append(data, length);
      return true;
    });
    if (tooLarge) {
      Answer(response, s->refuse(413, "REQUEST_TOO_LARGE"));
      return;
    }
    if (request.has_header("Content-Length") && body.size() != declared) {
      Answer(response, s->refuse(400, "REQUEST_TRUNCATED"));
      return;
    }
    serve(request, response, std::move(body));
  });
  server.set_error_handler([s](const httplib::Request&, httplib::Response& response) {
    if (!response.body.empty()) return;
    const int status = response.status == 413 || response.status == 414 || response.status == 400 ? response.status : 404;
    Answer(response, s->refuse(status, status == 413   ? "REQUEST_TOO_LARGE"
                                       : status == 414 ? "REQUEST_URI_TOO_LONG"
                                       : status == 400 ? "REQUEST_MALFORMED"
                                                       : "UNKNOWN_ENDPOINT"));
  });
  server.set_exception_handler([s](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
    Answer(response, s->refuse(500, "INTERNAL_ERROR"));
  });
  if (verbose) {
    // A request is read, handled and logged on one worker thread: its start is kept there.
    static thread_local std::chrono::steady_clock::time_point started;
    server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
      started = std::chrono::steady_clock::now();
      return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
      char duration[32];
      std::snprintf(duration, sizeof duration, "%.1f ms", ms);
      // The client's address as the proxy forwards it (its first entry), else the peer's.
      std::string client = request.get_header_value("X-Forwarded-For");
      client = client.substr(0, client.find(','));
      if (client.empty()) client = request.remote_addr;
      Log::Info(LoggedPath(request.method) + " " + LoggedPath(request.path) + " " + std::to_string(response.status) + " " +
                duration + " " + LoggedPath(client));
    });
  }
}

HttpServer::~HttpServer() = default;

int HttpServer::Bind(const std::string& host, int port) {
  const int bound = port == 0 ? impl_->server.bind_to_any_port(host) : (impl_->server.bind_to_port(host, port) ? port : -1);
  // Listening again on a listening socket only changes its queue: room for bursts of new connections.
  if (bound > 0 && impl_->listenSocket >= 0) ::listen(impl_->listenSocket, kListenQueue);
  return bound;
}

bool HttpServer::Listen() { return impl_->server.listen_after_bind(); }

void HttpServer::Stop() { impl_->server.stop(); }

}  // namespace anvil::server
