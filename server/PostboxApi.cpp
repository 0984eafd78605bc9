#include "server/Service.h"

namespace anvil::server {

using PlayORVIK::Endpoint;

ServiceReply HandlePostbox(Service&, const VerifiedRequest& request) {
  switch (request.endpoint) {
    case Endpoint::PostboxItem: return Service::JsonReply(nlohmann::json::array());
    case Endpoint::PostboxItemUse: return Service::ErrorReply(400, "ITEM_NOT_FOUND");
    case Endpoint::PostboxClear:
    case Endpoint::PostboxSubscriptionCancel: return Service::JsonReply(nlohmann::json::object());
    default: return Service::ErrorReply(403, "NOT_ENABLED");
  }
}

}  // namespace anvil::server
