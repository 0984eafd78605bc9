#pragma once
#include <filesystem>

#include "server/HttpMessage.h"
#include "server/Service.h"

namespace anvil::server {

// The game's site: GET /health answers the service's health (on the layer's own lane), every POST goes to the service, GET
// /pictures/NAME.png serves the operator's pictures when a folder is given (NAME being letters, digits,
// "-" and "_" only), anything else is a JSON 404. Refusals are the service's JSON error replies.
HttpSite GameSite(Service& service, const std::filesystem::path& pictures = {});

// True for a picture's NAME: 1 to 64 letters, digits, "-" or "_".
bool IsPictureName(std::string_view name);

// The largest picture served, in bytes.
inline constexpr std::size_t kMaxPicture = 2 * 1024 * 1024;

// An HttpReply carrying a service reply.
HttpReply AsHttpReply(const ServiceReply& reply);
// A refusal as the service words it: `{"code": CODE, ...}` with that status. The refusal of the game's
// and the identity role's sites.
HttpReply JsonRefusal(int status, std::string_view code);

}  // namespace anvil::server
