/*
 * Wraps a site so that browser pages from listed origins may call it. ParseCorsOrigins checks a
 * text list of origins, and the two header lists name what the game's clients send; a CorsPolicy
 * holds one list of each kind. WithCors moves them into a new handler that answers preflights
 * itself and passes other requests to the wrapped one, adding headers to the reply for a listed
 * origin.
 */
#include "server/Cors.h"

#include <algorithm>
#include <cctype>

#include "backend/Protocol.h"
#include "server/GameSite.h"

namespace anvil::server {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The parts of `text` between any of `separators`, empty ones dropped.
std::vector<std::string> Words(std::string_view text, std::string_view separators) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    // The min turns "no separator found" into the end of the text, so the last word needs no
    // separator after it. In "a, b" the comma ends "a", and the space then yields an empty piece,
    // which is dropped.
    const std::size_t end = std::min(text.find_first_of(separators, at), text.size());
    if (end > at) words.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

bool IsOrigin(std::string_view origin) {
  std::string_view rest;
  if (origin.starts_with("http://")) {
    rest = origin.substr(7);
  } else if (origin.starts_with("https://")) {
    rest = origin.substr(8);
  } else {
    return false;
  }
  const std::size_t colon = rest.rfind(':');
  // The last colon starts a port unless a "]" follows it. "[::1]" is therefore all host, while
  // "[::1]:8080" splits into "[::1]" and "8080".
  const std::string_view host = colon == std::string_view::npos || rest.find(']', colon) != std::string_view::npos
                                    ? rest
                                    : rest.substr(0, colon);
  if (host.empty()) return false;
  for (char c : host) {
    // Neither "/" nor "*" is in this set, so a path after a host without a port, and a bare
    // wildcard, fail here.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '[' && c != ']' && c != ':') return false;
  }
  // Equal sizes mean no port was split off. A colon with nothing after it goes on and fails as an
  // empty port.
  if (host.size() == rest.size()) return true;
  const std::string_view port = rest.substr(colon + 1);
  if (port.empty() || port.size() > 5) return false;
  return std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Compares byte for byte: callers lower header names on both sides first, while origins must match
// as written.
bool Listed(const std::vector<std::string>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// Text with no words gives an empty list, not nullopt, and WithCors takes that as nothing to add.
// `error` may be null.
std::optional<std::vector<std::string>> ParseCorsOrigins(std::string_view text, std::string* error) {
  std::vector<std::string> origins = Words(text, " ,\t");
  for (const std::string& origin : origins) {
    if (!IsOrigin(origin)) {
      if (error) {
        *error = "\"" + origin + "\" is not an origin: give each page's scheme, host and port (http://127.0.0.1:8080), "
                 "with no path and no \"*\"";
      }
      return std::nullopt;
    }
  }
  return origins;
}

std::vector<std::string> GameRequestHeaders() {
  return {std::string(PlayORVIK::HEADER_AUTHORIZATION), "Content-Type", std::string(PlayORVIK::HEADER_DEVICE),
          std::string(PlayORVIK::HEADER_ID), std::string(PlayORVIK::HEADER_IDENTITY), std::string(PlayORVIK::HEADER_KEY)};
}

std::vector<std::string> IdentityRequestHeaders() { return {"Content-Type"}; }

HttpSite WithCors(HttpSite site, CorsPolicy policy) {
  if (policy.origins.empty()) return site;
  std::string allowHeaders;
  std::vector<std::string> allowed;
  // The names are kept twice: as given for the reply, and in lower case for comparing, because
  // header names ignore case.
  for (const std::string& header : policy.headers) {
    allowHeaders += (allowHeaders.empty() ? "" : ", ") + header;
    allowed.push_back(Lower(header));
  }
  HttpSite wrapped;
  wrapped.refuse = site.refuse;
  wrapped.ownLane = site.ownLane;
  wrapped.handle = [inner = std::move(site.handle), origins = std::move(policy.origins), allowed = std::move(allowed),
                    allowHeaders = std::move(allowHeaders)](const HttpRequest& request) -> HttpReply {
    const std::string origin = request.Header("Origin");
    if (origin.empty()) return inner(request);
    const bool listed = Listed(origins, origin);
    const std::string wanted = request.Header("Access-Control-Request-Method");
    // An OPTIONS request that names no wanted method is not a preflight and goes on to the site.
    if (request.method == "OPTIONS" && !wanted.empty()) {
      bool headersAllowed = true;
      // A preflight that lists no headers has no words here, so it passes this check.
      for (const std::string& header : Words(request.Header("Access-Control-Request-Headers"), ", \t")) {
        headersAllowed = headersAllowed && Listed(allowed, Lower(header));
      }
      if (!listed || (wanted != "POST" && wanted != "GET") || !headersAllowed) return JsonRefusal(403, "CORS_REFUSED");
      HttpReply reply{204, "", {}, ""};
      reply.headers = {{"Access-Control-Allow-Origin", origin},
                       {"Access-Control-Allow-Methods", "POST, GET"},
                       {"Access-Control-Allow-Headers", allowHeaders},
                       {"Access-Control-Max-Age", std::to_string(kCorsMaxAge)},
                       {"Vary", "Origin"}};
      return reply;
    }
    // The site handles the request even for an unlisted origin; its reply then just lacks the
    // header that would let the page read it.
    HttpReply reply = inner(request);
    if (listed) {
      // The caller's own origin is echoed, so Vary tells caches that the reply depends on it. Both
      // are appended after the headers the site set.
      reply.headers.emplace_back("Access-Control-Allow-Origin", origin);
      reply.headers.emplace_back("Vary", "Origin");
    }
    return reply;
  };
  return wrapped;
}

}  // namespace anvil::server
