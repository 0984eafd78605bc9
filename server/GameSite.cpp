/*
 * Routes the game's HTTP requests to the service, its health check or the picture folder, and
 * turns service replies into HTTP ones. The handler tries POST, then health, then pictures, and
 * whatever is left gets a 404. Errors built here go through Service::ErrorReply, so they share one
 * form.
 */
#include "server/GameSite.h"

#include <cctype>
#include <optional>
#include <string>

#include "platform/AtomicFile.h"

namespace anvil::server {
namespace {

// NAME of "/pictures/NAME.png" when NAME is 1 to 64 letters, digits, "-" or "_"; else nullopt.
std::optional<std::string> PictureName(std::string_view path) {
  constexpr std::string_view prefix = "/pictures/", suffix = ".png";
  // The "<=" demands at least one byte of name and keeps the length below from wrapping:
  // "/pictures/.png" is 14 bytes, 10 + 4, and is refused.
  if (path.size() <= prefix.size() + suffix.size() || !path.starts_with(prefix) || !path.ends_with(suffix)) {
    return std::nullopt;
  }
  const std::string_view name = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
  if (!IsPictureName(name)) return std::nullopt;
  return std::string(name);
}

}  // namespace

bool IsPictureName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    // With no ".", "/" or "%" allowed, a name stays a single file name inside the folder.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  }
  return true;
}

HttpReply AsHttpReply(const ServiceReply& reply) { return {reply.status, "application/json", {}, reply.body}; }

HttpReply JsonRefusal(int status, std::string_view code) { return AsHttpReply(Service::ErrorReply(status, code)); }

// The handler holds `service` by reference, so the service must outlive the site; the folder's
// path is copied.
HttpSite GameSite(Service& service, const std::filesystem::path& pictures) {
  HttpSite site;
  site.refuse = JsonRefusal;
  // A load balancer's health check is answered while every worker is held by requests waiting on storage.
  site.ownLane = [](const HttpRequest& request) { return request.method == "GET" && request.path == "/health"; };
  site.handle = [&service, pictures](const HttpRequest& request) -> HttpReply {
    // Tested first and for any path, so a POST to "/health" also goes to the service.
    if (request.method == "POST") return AsHttpReply(service.Handle({request.path, request.headers, request.body}));
    if (request.method == "GET" && request.path == "/health") {
      // An exception from the health check becomes a 503 here instead of reaching the HTTP layer,
      // which would answer 500.
      try {
        return AsHttpReply(service.Health());
      } catch (const std::exception&) {
        return AsHttpReply(Service::ErrorReply(503, "STORAGE_UNAVAILABLE"));
      }
    }
    if (request.method == "GET" && !pictures.empty() && request.path.starts_with("/pictures/")) {
      const auto name = PictureName(request.path);
      // The name is checked before it is joined to the folder; a refused one reads no file and
      // gets the same 404 as a failed read.
      const FileRead read = name ? ReadWholeFile(pictures / (*name + ".png"), kMaxPicture) : FileRead{};
      if (!name || !read.status) return AsHttpReply(Service::ErrorReply(404, "UNKNOWN_PICTURE"));
      return {200, "image/png", {}, read.bytes};
    }
    return AsHttpReply(Service::ErrorReply(404, "UNKNOWN_ENDPOINT"));
  };
  return site;
}

}  // namespace anvil::server
