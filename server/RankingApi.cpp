#include "server/Service.h"

namespace anvil::server {

using PlayORVIK::Endpoint;

ServiceReply HandleRanking(Service&, const VerifiedRequest& request) {
  switch (request.endpoint) {
    case Endpoint::RankingOrder:
    case Endpoint::RankingTopRecord: return Service::JsonReply(nlohmann::json::array());
    case Endpoint::RankingMy: return Service::JsonReply({{"ranking", 0}, {"total_player", 0}});
    case Endpoint::RankingSeasonInfo: return Service::JsonReply({{"season", 1}, {"expire_sec", 0}});
    default: return Service::JsonReply(nlohmann::json::object());
  }
}

}  // namespace anvil::server
