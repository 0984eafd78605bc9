#include <algorithm>

#include "server/Service.h"

namespace anvil::server {

ServiceReply HandleForum(Service& service, const VerifiedRequest& request) {
  const std::int64_t limit = std::clamp<std::int64_t>(std::stoll(request.Field("limit")), 1, 50);
  nlohmann::json list = nlohmann::json::array();
  for (const ThreadRow& thread : service.GetStorage().ListThreads(request.Field("language"), request.Field("section"), limit)) {
    list.push_back({{"id", std::to_string(thread.id)}, {"title", thread.title}, {"url", thread.url}});
  }
  return Service::JsonReply(list);
}

// Reports of other players are taken and not kept: the operator blocks players from the command line.
ServiceReply HandleUserBlock(Service&, const VerifiedRequest&) { return Service::JsonReply(nlohmann::json::object()); }

}  // namespace anvil::server
