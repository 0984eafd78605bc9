/*
 * Answers the request that opens a player's session: it stores the player, issues a random access
 * token, and reports the server time, the open postbox count and running subscriptions. A blocked
 * player is turned away before a token is stored.
 */
#include "platform/Crypto.h"
#include "server/Service.h"

namespace anvil::server {

ServiceReply HandleAccessInit(Service& service, const VerifiedRequest& request) {
  auto pseudonymBytes = Crypto::RandomBytes(6);
  auto tokenBytes = Crypto::RandomBytes(32);
  // Both random values are drawn before storage is touched, so a failure here leaves nothing half
  // written.
  if (!pseudonymBytes || !tokenBytes) return Service::ErrorReply(500, "INTERNAL_ERROR");
  PlayerRow player;
  player.uuid = request.uuid;
  player.nickname = request.Field("nickname");
  player.platform = request.Field("platform");
  player.version = static_cast<std::int32_t>(std::stol(request.Field("version")));
  // Six bytes become 12 hex digits, so a pseudonym is 14 characters long with its prefix.
  player.pseudonym = "P-" + Crypto::Hex(*pseudonymBytes);
  player.createdAt = request.now;
  player.seenAt = request.now;
  const PlayerRow stored = service.GetStorage().UpsertPlayer(player);
  // The flag must come from the row storage returns; the row built above knows nothing of an
  // earlier block.
  if (stored.blocked) return Service::ErrorReply(403, "PLAYER_BLOCKED");

  // The token text goes to the client once; the server keeps only its hash.
  const std::string token = Crypto::Base64UrlEncode(*tokenBytes);
  service.GetStorage().StoreToken(Service::TokenHash(token),
                                  {request.uuid, request.device, request.now,
                                   request.now + service.Settings().tokenLifetimeSeconds, false});
  nlohmann::json reply = {{"token", token},
                          {"time", static_cast<double>(request.now)},
                          {"postbox_count", service.GetStorage().CountOpenPostbox(request.uuid, request.now)}};
  const auto subscriptions = service.GetStorage().Subscriptions(request.uuid, request.now);
  if (!subscriptions.empty()) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [product, endsAt] : subscriptions) {
      // The client gets the seconds left, not the end time: an end at 1000 with now at 400 gives
      // 600.
      list.push_back({{"product", product}, {"ttl", static_cast<double>(endsAt - request.now)}});
    }
    reply["postbox_subscription"] = list;
  }
  return Service::JsonReply(reply);
}

ServiceReply HandleAdid(Service&, const VerifiedRequest&) { return Service::JsonReply(nlohmann::json::object()); }

}  // namespace anvil::server
