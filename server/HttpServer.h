#pragma once
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "server/HttpMessage.h"

namespace anvil::server {

// What one listener allows its clients. Every limit is enforced while the request is read, before the
// site sees it.
struct HttpLimits {
  int workers = 32;                    // threads running the site's handler
  std::size_t queue = 256;             // requests read and waiting for a worker; past it 503 SERVER_BUSY
  int laneWorkers = 2;                 // threads running the requests the site's `ownLane` marks
  std::size_t laneQueue = 64;          // such requests waiting for one of them; past it 503 SERVER_BUSY
  std::size_t maxBody = 8 * 1024 * 1024;  // request body, bytes; past it 413
  std::size_t maxTarget = 8192;        // the request line's target, bytes; past it 414
  std::size_t maxHeaderBytes = 16 * 1024;  // request line and headers together, bytes; past it 431
  std::size_t maxHeaders = 64;         // header lines; past it 431
  std::chrono::seconds headerDeadline{10};  // from a request's first byte to the end of its headers
  std::chrono::seconds bodyDeadline{30};    // from the end of the headers to the end of the body
  std::chrono::seconds idleTimeout{20};     // a connection waiting for its (next) request
  std::chrono::seconds writeDeadline{10};   // to send one reply
  std::size_t maxConnections = 4096;        // open connections in all
  std::size_t maxConnectionsPerAddress = 256;  // open connections from one peer address
};

// One HTTP/1.1 listener serving one site. The layer reads each request whole within its limits and
// deadlines, then hands it to the site's handler on a worker; what it refuses itself gets the site's
// refusal reply, and the connection is closed after it.
class HttpServer {
 public:
  // `verbose` logs one line per request (method, path, status, milliseconds, client; never a field or header).
  HttpServer(HttpSite site, HttpLimits limits, bool verbose = false);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds to `host` and `port` (0: any free port); the port bound, or -1 when binding failed.
  int Bind(const std::string& host, int port);
  // Serves until Stop(); false when it could not serve.
  bool Listen();
  // Makes Listen() return once the requests in hand are answered; safe from another thread, also before
  // Listen() has started (it then returns at once).
  void Stop();

  // The connections open now; safe from any thread.
  std::size_t OpenConnections() const;

  // Connections waiting to be accepted.
  static constexpr int kListenQueue = 1024;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace anvil::server
