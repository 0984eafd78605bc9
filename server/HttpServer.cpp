#include "server/HttpServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/Log.h"

namespace anvil::server {

struct HttpServer::Impl {
  explicit Impl(Service& s) : service(s) {}
  Service& service;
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

void Answer(httplib::Response& response, const ServiceReply& reply) {
  response.status = reply.status;
  response.set_content(reply.body, "application/json");
}

}  // namespace

HttpServer::HttpServer(Service& service, int threads, bool verbose) : impl_(std::make_unique<Impl>(service)) {
  httplib::Server& server = impl_->server;
  server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  server.set_payload_max_length(kMaxBody);
  server.set_read_timeout(10, 0);
  server.set_write_timeout(10, 0);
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
  Service* svc = &service;
  server.Get("/health", [svc](const httplib::Request&, httplib::Response& response) {
    try {
      Answer(response, svc->Health());
    } catch (const std::exception&) {
      Answer(response, Service::ErrorReply(503, "STORAGE_UNAVAILABLE"));
    }
  });
  // The body is read here rather than by the library, which caps form bodies far below a cloud save.
  server.Post(R"(/.*)", [svc](const httplib::Request& request, httplib::Response& response,
                              const httplib::ContentReader& reader) {
    std::uint64_t declared = 0;
    try {
      if (request.has_header("Content-Length")) declared = std::stoull(request.get_header_value("Content-Length"));
    } catch (const std::exception&) {
      Answer(response, Service::ErrorReply(400, "REQUEST_MALFORMED"));
      return;
    }
    if (declared > kMaxBody) {
      Answer(response, Service::ErrorReply(413, "REQUEST_TOO_LARGE"));
      return;
    }
    std::string body;
    bool tooLarge = false;
    reader([&](const char* data, std::size_t length) {
      if (body.size() + length > kMaxBody) {
        tooLarge = true;
        return false;
      }
      body.append(data, length);
      return true;
    });
    if (tooLarge) {
      Answer(response, Service::ErrorReply(413, "REQUEST_TOO_LARGE"));
      return;
    }
    if (request.has_header("Content-Length") && body.size() != declared) {
      Answer(response, Service::ErrorReply(400, "REQUEST_TRUNCATED"));
      return;
    }
    Answer(response, svc->Handle({request.path, Headers(request), std::move(body)}));
  });
  server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (!response.body.empty()) return;
    const int status = response.status == 413 || response.status == 414 || response.status == 400 ? response.status : 404;
    Answer(response, Service::ErrorReply(status, status == 413   ? "REQUEST_TOO_LARGE"
                                                 : status == 414 ? "REQUEST_URI_TOO_LONG"
                                                 : status == 400 ? "REQUEST_MALFORMED"
                                                                 : "UNKNOWN_ENDPOINT"));
  });
  server.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
    Answer(response, Service::ErrorReply(500, "INTERNAL_ERROR"));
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

void HttpServer::ServePictures(const std::filesystem::path& folder) {
  impl_->server.Get(R"(/pictures/([A-Za-z0-9_-]{1,64})\.png)", [folder](const httplib::Request& request,
                                                                       httplib::Response& response) {
    const FileRead read = ReadWholeFile(folder / (request.matches[1].str() + ".png"), kMaxPicture);
    if (!read.status) {
      Answer(response, Service::ErrorReply(404, "UNKNOWN_PICTURE"));
      return;
    }
    response.status = 200;
    response.set_content(read.bytes, "image/png");
  });
}

int HttpServer::Bind(const std::string& host, int port) {
  const int bound = port == 0 ? impl_->server.bind_to_any_port(host) : (impl_->server.bind_to_port(host, port) ? port : -1);
  // Listening again on a listening socket only changes its queue: room for bursts of new connections.
  if (bound > 0 && impl_->listenSocket >= 0) ::listen(impl_->listenSocket, kListenQueue);
  return bound;
}

bool HttpServer::Listen() { return impl_->server.listen_after_bind(); }

void HttpServer::Stop() { impl_->server.stop(); }

}  // namespace anvil::server
