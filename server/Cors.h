#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/HttpMessage.h"

namespace anvil::server {

// Which web pages, by origin ("http://127.0.0.1:8080"), may call a site from a browser, and with which
// request headers. No origins: the site answers no browser's preflight and adds no cross-origin header.
struct CorsPolicy {
  std::vector<std::string> origins;
  std::vector<std::string> headers;  // the request headers a page may send, as the game's clients name them
};

// How long a browser may keep a preflight's answer, in seconds.
inline constexpr int kCorsMaxAge = 600;

// The origins of a list separated by spaces or commas, each "http://HOST[:PORT]" or "https://HOST[:PORT]"
// with no path; nullopt with `error` naming the first one that is not (a "*" among them too: origins are
// named one by one).
std::optional<std::vector<std::string>> ParseCorsOrigins(std::string_view text, std::string* error);

// The headers the game's API clients send (the backend client's and the browser's Content-Type).
std::vector<std::string> GameRequestHeaders();
// The headers the sign-in client sends to the identity role.
std::vector<std::string> IdentityRequestHeaders();

// `site` answering browsers of the policy's origins: a preflight (OPTIONS with Origin and
// Access-Control-Request-Method) from a listed origin, for POST or GET and the listed headers only, gets
// 204 with the Access-Control-Allow-* headers; any other preflight a JSON 403 CORS_REFUSED without them.
// Every other request goes to `site`; its reply to a listed origin carries Access-Control-Allow-Origin and
// Vary: Origin. Requests without an Origin are untouched.
HttpSite WithCors(HttpSite site, CorsPolicy policy);

}  // namespace anvil::server
