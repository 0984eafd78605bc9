#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "server/Service.h"

namespace anvil::server {

// anvil-server's HTTP layer on cpp-httplib: every POST goes to the service, GET /health answers at once,
// GET /pictures/... serves the operator's pictures when a folder is given, anything else is a JSON 404. Bodies above the limit are refused before they reach the service.
class HttpServer {
 public:
  // `verbose` logs one line per request (method, path, status, milliseconds; never a field or header).
  HttpServer(Service& service, int threads, bool verbose);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Serves the PNG pictures of `folder` (event banners, offers) at GET /pictures/NAME.png, NAME being
  // letters, digits, "-" and "_" only; anything else there is a 404.
  void ServePictures(const std::filesystem::path& folder);
  // Binds to `host` and `port` (0: any free port); the port bound, or -1 when binding failed.
  int Bind(const std::string& host, int port);
  // Serves until Stop(); false when it could not serve.
  bool Listen();
  // Makes Listen() return; safe from another thread.
  void Stop();

  // The largest picture served, in bytes.
  static constexpr std::size_t kMaxPicture = 2 * 1024 * 1024;
  // The largest request body accepted, in bytes.
  static constexpr std::size_t kMaxBody = 8 * 1024 * 1024;
  // Connections waiting to be accepted.
  static constexpr int kListenQueue = 1024;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace anvil::server
