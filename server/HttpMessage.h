#pragma once
#include <cctype>
#include <functional>
#include <string>
#include <string_view>

#include "platform/HttpClient.h"

namespace anvil::server {

// One request as the HTTP layer read it, whole: what a site's handler sees. The layer has already
// enforced its limits (line and header sizes, body size, read deadline), so a handler never sees a
// request it refused.
struct HttpRequest {
  std::string method;  // "GET", "POST", ...
  std::string path;    // the target before any "?", as sent (not decoded)
  std::string query;   // what follows the "?", as sent; empty when there is none
  NameValues headers;  // in the order sent; look names up with Header()
  std::string body;
  std::string peer;    // the peer's address ("127.0.0.1")

  // The first header of that name, compared without regard to case; empty when absent.
  std::string Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
      if (key.size() != name.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < key.size() && same; ++i) {
        same = std::tolower(static_cast<unsigned char>(key[i])) == std::tolower(static_cast<unsigned char>(name[i]));
      }
      if (same) return value;
    }
    return {};
  }
};

// What a handler answers.
struct HttpReply {
  int status = 200;
  std::string contentType = "application/json";
  NameValues headers;  // extra headers, such as Set-Cookie or Location
  std::string body;
};

// A site: the handler of every request that passed the layer, and the reply the layer sends for what
// it refuses by itself (400 malformed, 404, 413 too large, 414 target too long, 431 headers too large,
// 503 busy), given the status and a short code such as "REQUEST_TOO_LARGE". `ownLane` marks the requests
// that must never wait behind the others (a load balancer's health check): the layer runs them on a small
// pool of their own, so they are answered while every worker is held. It runs on the I/O thread and must
// answer at once; none are marked when it is empty.
struct HttpSite {
  std::function<HttpReply(const HttpRequest&)> handle;
  std::function<HttpReply(int status, std::string_view code)> refuse;
  std::function<bool(const HttpRequest&)> ownLane;
};

}  // namespace anvil::server
