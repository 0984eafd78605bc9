#include "server/Service.h"

namespace anvil::server {

ServiceReply HandleForum(Service&, const VerifiedRequest&) { return Service::JsonReply(nlohmann::json::array()); }

ServiceReply HandleUserBlock(Service&, const VerifiedRequest&) { return Service::JsonReply(nlohmann::json::object()); }

}  // namespace anvil::server
